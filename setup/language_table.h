// The interface languages the package ships, in the order the setup dialog lists them. Each has
// a language library in the install folder; the chosen one is kept as resourcelib.dll.
#pragma once

#include <array>
#include <string_view>

namespace quillo::setup {

struct LanguageRow {
    std::string_view list_text;  // as the setup dialog shows it
    std::string_view file_name;  // the language library in the install folder
    std::string_view tag;        // the short name scripts give the installer
};

inline constexpr std::array<LanguageRow, 5> kLanguages = {{
    {"English", "reslib_eng.dll", "eng"},
    {"Italian", "reslib_it.dll", "it"},
    {"French", "reslib_fr.dll", "fr"},
    {"Russian", "reslib_rus.dll", "rus"},
    {"German", "reslib_ger.dll", "ger"},
}};

inline constexpr int kEnglish = 0;

// The name the messenger loads its language library by.
inline constexpr std::string_view kResourceLibraryName = "resourcelib.dll";

// index when it names a row, English otherwise: a dialog that ended without a choice (-1) must
// never index the table.
int LanguageOrEnglish(int index);

// The row whose tag is tag (exact, lower case), or -1.
int LanguageIndexByTag(std::string_view tag);

}  // namespace quillo::setup
