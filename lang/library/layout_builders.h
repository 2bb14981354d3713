// Compact constant constructors for the entries of the exported table, used by the shared layouts
// and the per-language text tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "lang/resource_table.h"

namespace quillo::lang::library {

// ---- Strings ----
template <size_t N>
consteval QuilloString Text(uint32_t id, const char16_t (&text)[N]) {
    // N includes the literal's closing zero, which the stored length leaves out: u"Yes" has N = 4
    // and length 3. The length counts UTF-16 units, so a character outside the basic plane adds 2.
    // Only the pointer is kept, which suits literals because they live as long as the library.
    return QuilloString{id, static_cast<uint32_t>(N - 1), text};
}

// ---- Dialog controls (positions in dialog units) ----
struct Box {
    // Constants beyond the 16-bit range are refused at compile time when a Box is filled with
    // braces.
    int16_t x, y, width, height;
};

// The other control builders end here. The entry's order differs from the parameter order: limit
// and box come before style. The cast cuts kind to 16 bits without a warning, so kinds must stay
// below 65536.
constexpr QuilloDialogControl Control(int32_t id, uint32_t kind, Box box, uint32_t style = 0,
                                      uint16_t limit = 0, uint32_t caption = 0) {
    return QuilloDialogControl{
        id,     static_cast<uint16_t>(kind), limit, box.x, box.y, box.width, box.height, style,
        caption};
}
// A label with a fixed text that the program never looks up.
constexpr QuilloDialogControl Label(Box box, uint32_t caption, uint32_t style = 0) {
    // Labels share the id -1, so a dialog may hold several of them, but none can be told apart by
    // id.
    return Control(-1, QUILLO_CONTROL_STATIC, box, style, 0, caption);
}
// For a static control with an id of its own. Left at 0, the caption is skipped by the build-time
// caption check.
constexpr QuilloDialogControl Static(int32_t id, Box box, uint32_t style = 0,
                                     uint32_t caption = 0) {
    return Control(id, QUILLO_CONTROL_STATIC, box, style, 0, caption);
}
// The limit has no default, so each edit field has to state one.
constexpr QuilloDialogControl Edit(int32_t id, Box box, uint16_t limit, uint32_t style = 0) {
    return Control(id, QUILLO_CONTROL_EDIT, box, style, limit);
}
// The caption is required and the style is fixed at 0; a check box with another style has to go
// through Control.
constexpr QuilloDialogControl CheckBox(int32_t id, Box box, uint32_t caption) {
    return Control(id, QUILLO_CONTROL_CHECKBOX, box, 0, 0, caption);
}
constexpr QuilloDialogControl ListBox(int32_t id, Box box, uint32_t style = 0) {
    return Control(id, QUILLO_CONTROL_LIST, box, style);
}
constexpr QuilloDialogControl Dropdown(int32_t id, Box box, uint32_t style = 0) {
    return Control(id, QUILLO_CONTROL_DROPDOWN, box, style);
}
constexpr QuilloDialogControl Tree(int32_t id, Box box) {
    return Control(id, QUILLO_CONTROL_TREE, box);
}

// N is deduced from the array, so adding a control updates the count by itself. The array is kept
// by pointer and must outlive the template.
template <size_t N>
constexpr QuilloDialogTemplate Dialog(uint32_t id, int16_t width, int16_t height, uint32_t caption,
                                      const QuilloDialogControl (&controls)[N]) {
    return QuilloDialogTemplate{id, width, height, caption, static_cast<uint32_t>(N), controls};
}

// ---- Menus ----
constexpr QuilloMenuItem Command(uint32_t command, uint32_t caption, uint32_t flags = 0) {
    // The zero count and null pointer mark an item without entries, which is where
    // FirstMissingMenuCaption stops descending.
    return QuilloMenuItem{command, caption, flags, 0, nullptr};
}
// A separator is a full entry and takes up a position, which matters wherever items are found by
// position.
constexpr QuilloMenuItem Separator() {
    return QuilloMenuItem{0, 0, QUILLO_MENU_SEPARATOR, 0, nullptr};
}
// The popup flag is added to the given flags, so a soft key flag is kept. Pass id 0 for a popup
// that nobody looks up by number.
template <size_t N>
constexpr QuilloMenuItem Popup(uint32_t id, uint32_t caption, const QuilloMenuItem (&items)[N],
                               uint32_t flags = 0) {
    return QuilloMenuItem{id, caption, flags | QUILLO_MENU_POPUP, static_cast<uint32_t>(N), items};
}
// Same result for a std::array, the form FullStatusItems returns because a function cannot return
// a plain array. The items must be a named constant, since only their address is kept.
template <size_t N>
constexpr QuilloMenuItem Popup(uint32_t id, uint32_t caption,
                               const std::array<QuilloMenuItem, N>& items, uint32_t flags = 0) {
    return QuilloMenuItem{id, caption, flags | QUILLO_MENU_POPUP, static_cast<uint32_t>(N),
                          items.data()};
}
// The button order in the array is the order in the bar.
template <size_t N>
constexpr QuilloMenuBar MenuBar(uint32_t id, const QuilloMenuItem (&buttons)[N]) {
    return QuilloMenuBar{id, static_cast<uint32_t>(N), buttons};
}

}  // namespace quillo::lang::library
