// Read-only views of the entries of a loaded language library: a dialog template with its
// controls, a menu bar with its items. Views point into the library's own data and resolve
// captions through it, so they are valid while the ResourceLibrary that made them stays open.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/text/str.h"
#include "lang/resource_table.h"

namespace quillo::lang {

class ResourceLibrary;

enum class ControlKind : uint16_t {
    kStatic = QUILLO_CONTROL_STATIC,
    kButton = QUILLO_CONTROL_BUTTON,
    kCheckBox = QUILLO_CONTROL_CHECKBOX,
    kEdit = QUILLO_CONTROL_EDIT,
    kList = QUILLO_CONTROL_LIST,
    kDropdown = QUILLO_CONTROL_DROPDOWN,
    kSpinner = QUILLO_CONTROL_SPINNER,
    kTree = QUILLO_CONTROL_TREE,
};

// Dialog units.
struct DialogRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class ControlView {
  public:
    ControlView(const QuilloDialogControl& control, const ResourceLibrary& library)
        : control_(&control), library_(&library) {}

    int32_t Id() const { return control_->id; }
    ControlKind Kind() const { return static_cast<ControlKind>(control_->kind); }
    DialogRect Rect() const {
        return DialogRect{control_->x, control_->y, control_->width, control_->height};
    }
    uint32_t Style() const { return control_->style; }
    bool HasStyle(uint32_t bits) const { return (control_->style & bits) == bits; }
    // Most characters the user may type into an edit; 0 when unlimited.
    int32_t Limit() const { return control_->limit; }
    // Empty when the control has no caption or the library lacks its text.
    StrView16 Caption() const;

  private:
    const QuilloDialogControl* control_;
    const ResourceLibrary* library_;
};

class DialogView {
  public:
    DialogView(const QuilloDialogTemplate& dialog, const ResourceLibrary& library)
        : dialog_(&dialog), library_(&library) {}

    uint32_t Id() const { return dialog_->id; }
    int32_t Width() const { return dialog_->width; }
    int32_t Height() const { return dialog_->height; }
    StrView16 Caption() const;
    int32_t ControlCount() const { return static_cast<int32_t>(dialog_->control_count); }
    // In tab order; none when index is out of range.
    std::optional<ControlView> Control(int32_t index) const;
    // The first control with that id.
    std::optional<ControlView> FindControl(int32_t id) const;

  private:
    std::span<const QuilloDialogControl> Controls() const {
        return {dialog_->controls, dialog_->control_count};
    }

    const QuilloDialogTemplate* dialog_;
    const ResourceLibrary* library_;
};

enum class SoftKey { kNone, kLeft, kRight };

class MenuItemView {
  public:
    MenuItemView(const QuilloMenuItem& item, const ResourceLibrary& library)
        : item_(&item), library_(&library) {}

    // The command sent when chosen; for a popup the number it is found by (0 for none).
    uint32_t Command() const { return item_->command; }
    StrView16 Caption() const;
    bool IsSeparator() const { return (item_->flags & QUILLO_MENU_SEPARATOR) != 0; }
    bool IsPopup() const { return (item_->flags & QUILLO_MENU_POPUP) != 0; }
    bool IsGrayed() const { return (item_->flags & QUILLO_MENU_GRAYED) != 0; }
    SoftKey Placement() const;
    int32_t ItemCount() const { return static_cast<int32_t>(item_->item_count); }
    std::optional<MenuItemView> Item(int32_t index) const;

  private:
    const QuilloMenuItem* item_;
    const ResourceLibrary* library_;
};

class MenuBarView {
  public:
    MenuBarView(const QuilloMenuBar& bar, const ResourceLibrary& library)
        : bar_(&bar), library_(&library) {}

    uint32_t Id() const { return bar_->id; }
    int32_t ButtonCount() const { return static_cast<int32_t>(bar_->button_count); }
    // Left to right; none when index is out of range.
    std::optional<MenuItemView> Button(int32_t index) const;

  private:
    const QuilloMenuBar* bar_;
    const ResourceLibrary* library_;
};

}  // namespace quillo::lang
