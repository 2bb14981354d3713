/*
 * Decides which folders may be used for an install that will later be emptied. CheckInstallFolder
 * judges the path as text and returns either a tidied path or the reason for refusal.
 * CheckExistingInstallFolder judges the place where links lead, and DefaultUserInstallFolder
 * builds its answer from HOME.
 */
#include "setup/install_folder.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/setup/test_folder.h"

namespace quillo::setup {
namespace {

using testing::TestHome;

TEST(InstallFolder, OnlyFoldersThatCanBeEmptiedSafelyPass) {
    TestHome test_home;
    // Home is put two levels down so that there are folders above it to refuse, and a neighbour,
    // users/meme, whose name merely starts like it and must pass.
    const std::string home = test_home.Path("users/me");
    ::setenv("HOME", home.c_str(), 1);
    // Repeated and final slashes are dropped before judging, so //opt///quillo// passes as
    // /opt/quillo and /// counts as the root. One part, as in /usr, is too high; two are enough.
    // Dot parts are refused, not resolved, wherever they stand.
    const struct {
        std::string path;
        FolderRefusal refusal;
        std::string folder;
    } cases[] = {
        {"/opt/quillo", FolderRefusal::kNone, "/opt/quillo"},
        {"//opt///quillo//", FolderRefusal::kNone, "/opt/quillo"},
        {"/opt/my quillo", FolderRefusal::kNone, "/opt/my quillo"},
        {home + "/apps/quillo", FolderRefusal::kNone, home + "/apps/quillo"},
        {test_home.Path("users/meme"), FolderRefusal::kNone, test_home.Path("users/meme")},
        {"", FolderRefusal::kEmpty, ""},
        {"opt/quillo", FolderRefusal::kNotAbsolute, ""},
        {"/", FolderRefusal::kTooHigh, ""},
        {"///", FolderRefusal::kTooHigh, ""},
        {"/usr", FolderRefusal::kTooHigh, ""},
        {"/opt/quillo/..", FolderRefusal::kDotPart, ""},
        {"/opt/./quillo", FolderRefusal::kDotPart, ""},
        {"/opt/../etc/x", FolderRefusal::kDotPart, ""},
        {"/opt/quil\nlo", FolderRefusal::kControlCharacter, ""},
        {"/opt/quillo ", FolderRefusal::kTrailingSpace, ""},
        {"/opt/" + std::string(5000, 'q'), FolderRefusal::kTooLong, ""},
        {home, FolderRefusal::kHomeOrAbove, ""},
        {home + "//", FolderRefusal::kHomeOrAbove, ""},
        {test_home.Path("users"), FolderRefusal::kHomeOrAbove, ""},
        {test_home.Root(), FolderRefusal::kHomeOrAbove, ""},
    };
    for (const auto& c : cases) {
        const FolderCheck check = CheckInstallFolder(c.path);
        EXPECT_EQ(check.refusal, c.refusal) << c.path;
        // A refused path gives an empty folder, so the input cannot be used by mistake.
        EXPECT_EQ(check.folder, c.folder) << c.path;
    }
}

TEST(InstallFolder, ExistingFoldersAreCheckedWhereTheirLinksLead) {
    TestHome home;
    const std::string real = home.Path("real/quillo");
    testing::WriteText(real + "/file", "x");
    ASSERT_EQ(::symlink(real.c_str(), home.Path("to-real").c_str()), 0);
    ASSERT_EQ(::symlink("/", home.Path("to-root").c_str()), 0);
    ASSERT_EQ(::symlink(home.Root().c_str(), home.Path("real/to-home").c_str()), 0);

    // The result names the link's target, not the link.
    EXPECT_EQ(CheckExistingInstallFolder(home.Path("to-real")).folder, real);
    EXPECT_EQ(CheckExistingInstallFolder(home.Path("to-root")).refusal, FolderRefusal::kTooHigh);
    EXPECT_EQ(CheckExistingInstallFolder(home.Path("real/to-home")).refusal,
              FolderRefusal::kHomeOrAbove);
    EXPECT_EQ(CheckExistingInstallFolder(home.Path("absent/quillo")).refusal,
              FolderRefusal::kMissing);
}

TEST(InstallFolder, TheDefaultFolderLiesInTheHomeFolder) {
    TestHome home;
    EXPECT_EQ(DefaultUserInstallFolder(), home.DefaultInstallFolder());
    ::setenv("HOME", "relative", 1);
    // Without an absolute HOME there is no default. CheckInstallFolder refuses the empty result as
    // kEmpty.
    EXPECT_EQ(DefaultUserInstallFolder(), "");
}

}  // namespace
}  // namespace quillo::setup
