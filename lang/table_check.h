// Structural checks of a language library's table before anything reads it: the numbers that the
// lookups search by binary search are ascending, every array that has entries has a pointer, kinds
// and flags are known, and menus nest only a few levels (so that a walk always ends).
#pragma once

#include "lang/resource_table.h"

namespace quillo::lang {

enum class TableCheck {
    kGood,
    kNotATable,     // null, or the magic number is wrong
    kWrongVersion,  // a table of another layout
    kMalformed,     // the table breaks one of the rules above
};

TableCheck CheckTable(const QuilloResourceTable* table);

// Limits of what a language library may hold.
inline constexpr uint32_t kMaxTableEntries = 65535;
inline constexpr uint32_t kMaxControls = 512;
inline constexpr uint32_t kMaxMenuItems = 256;
inline constexpr int kMaxMenuDepth = 6;

}  // namespace quillo::lang
