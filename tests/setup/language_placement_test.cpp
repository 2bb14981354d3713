/*
 * Checks how an install folder changes when one of its language files is made resourcelib.dll. The
 * fixture fills a temporary folder, a test calls PlaceLanguageLibrary with a row, and the folder
 * is then read back. Because each language file holds its own tag, the contents of resourcelib.dll
 * show which one was copied. Language files are removed after a successful copy; a failed copy
 * leaves the folder as it was.
 */
#include "setup/language_placement.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "setup/language_table.h"
#include "tests/setup/test_folder.h"

namespace quillo::setup {
namespace {

using testing::Exists;
using testing::ListFolder;
using testing::ReadText;
using testing::WriteText;

// An install folder as the installer leaves it before Install_Exit: the five language files, each
// holding its own tag, and the program.
class LanguagePlacement : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = home_.Path("opt/quillo");
        testing::WriteLanguageFiles(folder_);
        WriteText(folder_ + "/quillo-cli", "program");
    }
    std::string Placed() const { return ReadText(folder_ + "/resourcelib.dll"); }

    testing::TestHome home_;
    std::string folder_;
};

TEST_F(LanguagePlacement, TheChosenLibraryBecomesResourcelibAndNoLanguageFileRemains) {
    for (int row = 0; row < 5; ++row) {
        // The round before removed all five language files, so they are written again. Its
        // resourcelib.dll is still there and has to be overwritten.
        SetUp();
        const Placement placement = PlaceLanguageLibrary(folder_, row);
        EXPECT_TRUE(placement.copied);
        EXPECT_EQ(placement.removed, 5);
        EXPECT_EQ(Placed(), kLanguages[row].tag);
        EXPECT_EQ(ListFolder(folder_), "quillo-cli resourcelib.dll") << row;
    }
}

TEST_F(LanguagePlacement, AnOldResourcelibIsOverwritten) {
    // The old text is longer on purpose: a copy that did not truncate would leave "frft from an
    // earlier install" and so on.
    WriteText(folder_ + "/resourcelib.dll",
              "left from an earlier install, and longer than the new one");
    PlaceLanguageLibrary(folder_, 2);
    EXPECT_EQ(Placed(), "fr");
}

TEST_F(LanguagePlacement, NoValidChoicePlacesEnglish) {
    // The nearest values outside the rows 0 to 4.
    for (const int index : {-1, 5}) {
        SetUp();
        EXPECT_EQ(PlaceLanguageLibrary(folder_, index).language, kEnglish);
        EXPECT_EQ(Placed(), "eng");
    }
}

TEST_F(LanguagePlacement, ACopyThatFailsKeepsTheLanguageFilesAndTheOldLibrary) {
    WriteText(folder_ + "/resourcelib.dll", "old");
    // Without its source file the copy of row 1 must fail.
    ASSERT_EQ(::unlink((folder_ + "/reslib_it.dll").c_str()), 0);
    const Placement placement = PlaceLanguageLibrary(folder_, 1);
    EXPECT_FALSE(placement.copied);
    EXPECT_EQ(placement.removed, 0);
    EXPECT_EQ(Placed(), "old");
    EXPECT_TRUE(Exists(folder_ + "/reslib_eng.dll"));
    EXPECT_EQ(
        ListFolder(folder_),
        "quillo-cli reslib_eng.dll reslib_fr.dll reslib_ger.dll reslib_rus.dll resourcelib.dll");
}

TEST_F(LanguagePlacement, ThePlacedLibraryKeepsItsPermissions) {
    // Files made by WriteText have no execute bits, so 0755 on the result can only come from the
    // source file.
    ASSERT_EQ(::chmod((folder_ + "/reslib_ger.dll").c_str(), 0755), 0);
    PlaceLanguageLibrary(folder_, 4);
    struct stat status {};
    ASSERT_EQ(::stat((folder_ + "/resourcelib.dll").c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(status.st_mode & 0777, 0755u);
}

}  // namespace
}  // namespace quillo::setup
