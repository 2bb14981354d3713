/*
 * Resolves the captions and child elements of the views. Each view pairs a pointer to a raw table
 * entry with the library and hands that library on to the views it makes, so a caption at any
 * depth is looked up in the same string table. An index out of range or an unknown control id
 * gives an empty optional.
 */
#include "lang/resource_views.h"

#include "lang/resource_library.h"

namespace quillo::lang {

namespace {

template <class T>
const T* ElementAt(const T* items, uint32_t count, int32_t index) {
    // Index 3 of 3 items gives null, as does any index when count is 0, so a null array without
    // entries is never read.
    if (index < 0 || static_cast<uint32_t>(index) >= count) return nullptr;
    return &items[index];
}

}  // namespace

StrView16 ControlView::Caption() const { return library_->String(control_->caption); }

StrView16 DialogView::Caption() const { return library_->String(dialog_->caption); }

std::optional<ControlView> DialogView::Control(int32_t index) const {
    const QuilloDialogControl* control =
        ElementAt(dialog_->controls, dialog_->control_count, index);
    if (control == nullptr) return std::nullopt;
    return ControlView(*control, *library_);
}

std::optional<ControlView> DialogView::FindControl(int32_t id) const {
    // Ids may repeat, and tab order decides: FindControl(-1) gives the first control marked -1.
    for (const QuilloDialogControl& control : Controls()) {
        if (control.id == id) return ControlView(control, *library_);
    }
    return std::nullopt;
}

StrView16 MenuItemView::Caption() const { return library_->String(item_->caption); }

SoftKey MenuItemView::Placement() const {
    // Left wins when both soft key bits are set.
    if ((item_->flags & QUILLO_MENU_SOFTKEY_LEFT) != 0) return SoftKey::kLeft;
    if ((item_->flags & QUILLO_MENU_SOFTKEY_RIGHT) != 0) return SoftKey::kRight;
    return SoftKey::kNone;
}

std::optional<MenuItemView> MenuItemView::Item(int32_t index) const {
    const QuilloMenuItem* item = ElementAt(item_->items, item_->item_count, index);
    if (item == nullptr) return std::nullopt;
    return MenuItemView(*item, *library_);
}

std::optional<MenuItemView> MenuBarView::Button(int32_t index) const {
    const QuilloMenuItem* button = ElementAt(bar_->buttons, bar_->button_count, index);
    if (button == nullptr) return std::nullopt;
    return MenuItemView(*button, *library_);
}

}  // namespace quillo::lang
