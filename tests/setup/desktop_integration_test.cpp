/*
 * Checks the text of the desktop menu entry, where entry and icon go in the user's data folder,
 * and that both can be taken away again. InstallDesktopEntry writes the two files named by a
 * DesktopPaths. RemoveDesktopEntry deletes them only if the entry belongs to the given install
 * folder.
 */
#include "setup/installer/desktop_integration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/setup/test_folder.h"

namespace quillo::setup {
namespace {

using testing::Exists;
using ::testing::HasSubstr;
using testing::ReadText;
using testing::WriteText;

TEST(DesktopIntegration, TheEntryStartsTheInstalledProgramWhateverItsFolderIsCalled) {
    // Exec is escaped twice. Inside the quotes a backslash goes before $, `, \" and \\, then each
    // backslash is doubled again as in any string value, so one backslash in the folder becomes
    // four. A percent sign is doubled because it would start a field code. TryExec is a plain
    // string: no quotes, % as it is, and a backslash only doubled.
    const struct {
        const char* folder;
        const char* exec;
        const char* try_exec;
    } cases[] = {
        {"/opt/quillo", "Exec=\"/opt/quillo/quillo\"\n", "TryExec=/opt/quillo/quillo\n"},
        {"/opt/my apps/q", "Exec=\"/opt/my apps/q/quillo\"\n", "TryExec=/opt/my apps/q/quillo\n"},
        {"/opt/100%/q", "Exec=\"/opt/100%%/q/quillo\"\n", "TryExec=/opt/100%/q/quillo\n"},
        {"/opt/$HOME/`x`", "Exec=\"/opt/\\\\$HOME/\\\\`x\\\\`/quillo\"\n",
         "TryExec=/opt/$HOME/`x`/quillo\n"},
        {"/opt/a\"b", "Exec=\"/opt/a\\\\\"b/quillo\"\n", "TryExec=/opt/a\"b/quillo\n"},
        {"/opt/back\\slash", "Exec=\"/opt/back\\\\\\\\slash/quillo\"\n",
         "TryExec=/opt/back\\\\slash/quillo\n"},
    };
    for (const auto& c : cases) {
        const std::string entry = DesktopEntryText(c.folder);
        EXPECT_THAT(entry, HasSubstr(c.exec)) << c.folder;
        EXPECT_THAT(entry, HasSubstr(c.try_exec)) << c.folder;
    }
    const std::string entry = DesktopEntryText("/opt/quillo");
    EXPECT_THAT(entry, ::testing::StartsWith("[Desktop Entry]\nType=Application\n"));
    EXPECT_THAT(entry, HasSubstr("\nName=Quillo\n"));
    EXPECT_THAT(entry, HasSubstr("\nIcon=quillo\n"));
    EXPECT_THAT(entry, HasSubstr("\nCategories=Network;InstantMessaging;\n"));
}

TEST(DesktopIntegration, UserEntriesFollowXdgDataHome) {
    testing::TestHome home;
    EXPECT_EQ(UserDesktopPaths().entry, home.Path(".local/share/applications/quillo.desktop"));
    EXPECT_EQ(UserDesktopPaths().icon,
              home.Path(".local/share/icons/hicolor/48x48/apps/quillo.png"));
    ::setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
    EXPECT_EQ(UserDesktopPaths().entry, home.Path(".local/share/applications/quillo.desktop"));
}

TEST(DesktopIntegration, OnlyTheEntryOfTheFolderBeingRemovedGoes) {
    testing::TestHome home;
    const DesktopPaths paths = UserDesktopPaths();
    WriteText(home.Path("icon.png"), "png");
    ASSERT_TRUE(InstallDesktopEntry(paths, "/opt/first", home.Path("icon.png")));
    EXPECT_EQ(ReadText(paths.icon), "png");
    EXPECT_FALSE(RemoveDesktopEntry(paths, "/opt/second"));
    // A mere beginning of the recorded folder must not match. Both refusals come before the real
    // removal, so the files can be seen to survive them.
    EXPECT_FALSE(RemoveDesktopEntry(paths, "/opt/firs"));
    EXPECT_TRUE(Exists(paths.entry));
    EXPECT_TRUE(Exists(paths.icon));
    EXPECT_TRUE(RemoveDesktopEntry(paths, "/opt/first"));
    EXPECT_FALSE(Exists(paths.entry));
    EXPECT_FALSE(Exists(paths.icon));
}

}  // namespace
}  // namespace quillo::setup
