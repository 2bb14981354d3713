// The code pages the options dialog offers, by Windows code-page number, with their names.
#pragma once

#include <cstdint>
#include <span>

namespace quillo::ui {

struct CodePageName {
    int32_t number;
    const char16_t* name;
};

// 57 entries in the order the list shows them; every name but the last ends in a blank, as the
// table has always been stored.
std::span<const CodePageName> CodePageNames();

}  // namespace quillo::ui
