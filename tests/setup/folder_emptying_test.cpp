/*
 * Empties an install folder and checks what is deleted and what must stay.
 * EmptyRecordedInstallFolder takes the folder from the registry, or the default folder if there is
 * no record, checks it and then deletes the files directly inside. The tests therefore write the
 * record and the files first, and compare the returned Emptying with what is left on disk.
 */
#include "setup/folder_emptying.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "setup/install_record.h"
#include "tests/setup/test_folder.h"

namespace quillo::setup {
namespace {

using testing::Exists;
using testing::ListFolder;
using testing::ReadText;
using testing::TestHome;
using testing::WriteText;

class FolderEmptying : public ::testing::Test {
  protected:
    // The store lives only inside this function, so it is closed before the code under test opens
    // the same registry. A failed ASSERT here ends this helper, not the test that called it.
    void Record(const std::string& folder) {
        platform::RegistryStore registry(home_.RegistryPath());
        ASSERT_TRUE(RecordInstallDir(registry, folder));
    }
    // The messenger's files in folder, and a file beside it that must survive.
    void Populate(const std::string& folder) {
        WriteText(folder + "/resourcelib.dll", "lib");
        WriteText(folder + "/quillo.log", "later");
        WriteText(folder + "/cache/kept", "sub");
        WriteText(home_.Path("outside"), "outside");
        // The link comes last because symlink() does not create the folder it is put in.
        ASSERT_EQ(::symlink(home_.Path("outside").c_str(), (folder + "/link").c_str()), 0);
    }

    TestHome home_;
};

TEST_F(FolderEmptying, DeletesOnlyWhatLiesDirectlyInTheFolder) {
    const std::string folder = home_.Path("apps/quillo");
    Populate(folder);
    // The two files and the link count. The cache subfolder is neither entered nor removed.
    EXPECT_EQ(DeleteFilesIn(folder), 3);
    EXPECT_EQ(ListFolder(folder), "cache");
    EXPECT_EQ(ReadText(folder + "/cache/kept"), "sub");
    EXPECT_EQ(ReadText(home_.Path("outside")), "outside");  // the link went, not its target
}

TEST_F(FolderEmptying, TheRecordedFolderIsEmptied) {
    const std::string folder = home_.Path("apps/quillo");
    Populate(folder);
    // A file in the default folder shows that a valid record keeps the fallback out of play.
    WriteText(home_.DefaultInstallFolder() + "/other", "x");
    Record(folder);
    const Emptying emptying =
        EmptyRecordedInstallFolder(home_.RegistryPath(), home_.DefaultInstallFolder());
    EXPECT_TRUE(emptying.from_registry);
    EXPECT_EQ(emptying.removed, 3);
    EXPECT_EQ(ListFolder(folder), "cache");
    EXPECT_TRUE(Exists(home_.DefaultInstallFolder() + "/other"));
}

TEST_F(FolderEmptying, WithoutARecordTheDefaultFolderIsEmptied) {
    Populate(home_.DefaultInstallFolder());
    const Emptying emptying =
        EmptyRecordedInstallFolder(home_.RegistryPath(), home_.DefaultInstallFolder());
    EXPECT_FALSE(emptying.from_registry);
    EXPECT_EQ(emptying.folder.folder, home_.DefaultInstallFolder());
    EXPECT_EQ(ListFolder(home_.DefaultInstallFolder()), "cache");
}

TEST_F(FolderEmptying, ARecordNamingNoSafeInstallFolderDeletesNothing) {
    WriteText(home_.Path("precious"), "p");
    WriteText(home_.Path("apps/quillo/file"), "f");
    // As text this path is deep enough to pass. Only following the link shows that it leads to the
    // home folder.
    ASSERT_EQ(::symlink(home_.Root().c_str(), home_.Path("apps/home-link").c_str()), 0);
    Populate(home_.DefaultInstallFolder());
    for (const std::string& recorded :
         {std::string(""), std::string("/"), std::string("relative/folder"), home_.Root(),
          home_.Root() + "/", home_.Path("apps/quillo/.."), home_.Path("apps/home-link"),
          std::string("/tmp")}) {
        Record(recorded);
        const Emptying emptying =
            EmptyRecordedInstallFolder(home_.RegistryPath(), home_.DefaultInstallFolder());
        // The check converts to false when the folder is refused, and then nothing may have been
        // deleted.
        EXPECT_FALSE(emptying.folder) << recorded;
        EXPECT_EQ(emptying.removed, 0) << recorded;
    }
    // This file lies directly in the home folder, where three of the recorded forms lead: the path
    // itself, the path with a slash, and the link.
    EXPECT_TRUE(Exists(home_.Path("precious")));
    EXPECT_TRUE(Exists(home_.Path("apps/quillo/file")));
    // A record, even a bad one, is never replaced by the default folder.
    EXPECT_TRUE(Exists(home_.DefaultInstallFolder() + "/resourcelib.dll"));
}

}  // namespace
}  // namespace quillo::setup
