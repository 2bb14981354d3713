/*
 * Pins the order of the language table, which ties a tag, a row number and a file name together,
 * and the fallback to English for rows outside it.
 */
#include "setup/language_table.h"

#include <gtest/gtest.h>

namespace quillo::setup {
namespace {

TEST(LanguageTable, TagsNameTheRowsInDialogOrder) {
    const struct {
        const char* tag;
        int row;
        const char* file;
    } cases[] = {{"eng", 0, "reslib_eng.dll"},
                 {"it", 1, "reslib_it.dll"},
                 {"fr", 2, "reslib_fr.dll"},
                 {"rus", 3, "reslib_rus.dll"},
                 {"ger", 4, "reslib_ger.dll"}};
    for (const auto& c : cases) {
        ASSERT_EQ(LanguageIndexByTag(c.tag), c.row) << c.tag;
        EXPECT_EQ(kLanguages[c.row].file_name, c.file);
    }
    // The match is exact: case, longer words and a trailing space all make a tag unknown.
    for (const char* unknown : {"", "ENG", "english", "de", "eng "}) {
        EXPECT_EQ(LanguageIndexByTag(unknown), -1) << unknown;
    }
}

TEST(LanguageTable, AnIndexOutsideTheTableMeansEnglish) {
    // The values next to both ends of the table and some far away; rows 0 to 4 come back
    // unchanged.
    for (const int index : {-1, 5, 1000, -1000})
        EXPECT_EQ(LanguageOrEnglish(index), kEnglish) << index;
    for (int index = 0; index < 5; ++index) EXPECT_EQ(LanguageOrEnglish(index), index);
}

}  // namespace
}  // namespace quillo::setup
