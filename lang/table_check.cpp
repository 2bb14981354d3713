/*
 * Decides whether a table can be used by the lookups, which do no such checks themselves.
 * CheckTable looks at the magic number and version first, then walks strings, dialogs and menu
 * bars, and the first broken rule ends the walk. In each array the count and pointer are checked
 * before an element is read. Caption numbers are not matched against the string table; a missing
 * text simply reads as empty later.
 */
#include "lang/table_check.h"

#include <cstddef>

namespace quillo::lang {

namespace {

// An array field of the table: within the entry limit, and with a pointer when it has entries.
template <class T>
bool ArrayUsable(const T* items, uint32_t count, uint32_t limit) {
    // A null pointer is fine with a count of 0, so an empty section needs no dummy array.
    return count <= limit && (count == 0 || items != nullptr);
}

template <class T>
bool IdsAscending(const T* items, uint32_t count) {
    for (uint32_t i = 1; i < count; ++i) {
        // Equal neighbours fail too: 3, 7, 7 is refused, which makes every id unique. Tables of no
        // or one entry pass without a comparison.
        if (items[i].id <= items[i - 1].id) return false;
    }
    return true;
}

bool StringsGood(const QuilloResourceTable& table) {
    if (!ArrayUsable(table.strings, table.string_count, kMaxTableEntries)) return false;
    for (uint32_t i = 0; i < table.string_count; ++i) {
        const QuilloString& s = table.strings[i];
        // The length limit also keeps the later cast to int32_t in ResourceLibrary::String from
        // overflowing.
        if (s.length > kMaxTableEntries || (s.length > 0 && s.text == nullptr)) return false;
    }
    return IdsAscending(table.strings, table.string_count);
}

bool ControlGood(const QuilloDialogControl& control) {
    // The range check lets ControlView::Kind cast the number straight to its enum. A style with
    // any bit outside the known ones, such as 0x0400, is refused.
    return control.kind >= QUILLO_CONTROL_STATIC && control.kind <= QUILLO_CONTROL_LAST_KIND &&
           (control.style & ~QUILLO_STYLE_KNOWN_BITS) == 0 && control.width >= 0 &&
           control.height >= 0;
}

bool DialogsGood(const QuilloResourceTable& table) {
    if (!ArrayUsable(table.dialogs, table.dialog_count, kMaxTableEntries)) return false;
    for (uint32_t i = 0; i < table.dialog_count; ++i) {
        const QuilloDialogTemplate& dialog = table.dialogs[i];
        if (dialog.width < 0 || dialog.height < 0) return false;
        if (!ArrayUsable(dialog.controls, dialog.control_count, kMaxControls)) return false;
        for (uint32_t c = 0; c < dialog.control_count; ++c) {
            if (!ControlGood(dialog.controls[c])) return false;
        }
    }
    return IdsAscending(table.dialogs, table.dialog_count);
}

bool MenuItemsGood(const QuilloMenuItem* items, uint32_t count, int depth) {
    // Bar buttons start at depth 1 and each call goes one deeper, so a popup whose items lead back
    // to itself is refused instead of recursing forever.
    if (depth > kMaxMenuDepth || !ArrayUsable(items, count, kMaxMenuItems)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const QuilloMenuItem& item = items[i];
        if ((item.flags & ~QUILLO_MENU_KNOWN_BITS) != 0) return false;
        const bool popup = (item.flags & QUILLO_MENU_POPUP) != 0;
        const bool separator = (item.flags & QUILLO_MENU_SEPARATOR) != 0;
        if (popup && separator) return false;
        // Only popups may have children; for other items the recursive call below gets a count of
        // 0 and reads nothing.
        if (!popup && item.item_count != 0) return false;
        if (!MenuItemsGood(item.items, item.item_count, depth + 1)) return false;
    }
    return true;
}

bool MenuBarsGood(const QuilloResourceTable& table) {
    if (!ArrayUsable(table.menu_bars, table.menu_bar_count, kMaxTableEntries)) return false;
    for (uint32_t i = 0; i < table.menu_bar_count; ++i) {
        const QuilloMenuBar& bar = table.menu_bars[i];
        if (!MenuItemsGood(bar.buttons, bar.button_count, 1)) return false;
    }
    return IdsAscending(table.menu_bars, table.menu_bar_count);
}

}  // namespace

TableCheck CheckTable(const QuilloResourceTable* table) {
    if (table == nullptr || table->magic != QUILLO_RESOURCE_MAGIC) return TableCheck::kNotATable;
    // The version is compared before the remaining fields are touched, because another version may
    // lay them out differently.
    if (table->abi_version != QUILLO_RESOURCE_ABI_VERSION) return TableCheck::kWrongVersion;
    if (!StringsGood(*table) || !DialogsGood(*table) || !MenuBarsGood(*table)) {
        return TableCheck::kMalformed;
    }
    return TableCheck::kGood;
}

}  // namespace quillo::lang
