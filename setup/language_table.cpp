/*
 * Turns a tag, or an index that may be out of range, into a usable row number of kLanguages.
 */
#include "setup/language_table.h"

namespace quillo::setup {

int LanguageOrEnglish(int index) {
    return index >= 0 && index < static_cast<int>(kLanguages.size()) ? index : kEnglish;
}

int LanguageIndexByTag(std::string_view tag) {
    for (size_t i = 0; i < kLanguages.size(); ++i) {
        if (kLanguages[i].tag == tag) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace quillo::setup
