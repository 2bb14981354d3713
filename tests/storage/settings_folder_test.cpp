/*
 * Checks how the settings and data folders follow from the XDG variables and HOME. The rules are
 * tested through functions that take the values as arguments; one test goes through the real
 * process environment.
 */
#include <gtest/gtest.h>

#include "storage/files/settings_folder.h"

namespace quillo {
namespace {

// A null pointer stands for a variable that is not set, as getenv reports it.
struct FolderCase {
    const char* xdg_config_home;
    const char* home;
    const char* expected;
};

TEST(SettingsFolder, XdgConfigHomeThenHome) {
    for (const FolderCase& c : {
             FolderCase{"/x/config", "/home/u", "/x/config/Quillo"},
             FolderCase{nullptr, "/home/u", "/home/u/.config/Quillo"},
             FolderCase{"", "/home/u", "/home/u/.config/Quillo"},
             FolderCase{"relative/config", "/home/u",
                        "/home/u/.config/Quillo"},  // not absolute: ignored
             FolderCase{nullptr, nullptr, ""},
             FolderCase{nullptr, "relative", ""},
         }) {
        // An empty result means that neither value gave an absolute path to build on.
        EXPECT_EQ(SettingsFolderFor(c.xdg_config_home, c.home), c.expected)
            << (c.xdg_config_home ? c.xdg_config_home : "(unset)") << " "
            << (c.home ? c.home : "(unset)");
    }
}

TEST(SettingsFolder, DefaultFollowsTheEnvironment) {
    ::setenv("XDG_CONFIG_HOME", "/tmp/some-config", 1);
    EXPECT_EQ(DefaultSettingsFolder(), "/tmp/some-config/Quillo");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/tmp/some-home", 1);
    // XDG_CONFIG_HOME had to be unset first, since it wins over HOME.
    EXPECT_EQ(DefaultSettingsFolder(), "/tmp/some-home/.config/Quillo");
}

TEST(SettingsFolder, HistoryLivesUnderTheDataFolder) {
    EXPECT_EQ(DataFolderFor("/x/data", "/home/u"), "/x/data/Quillo");
    // The same rule as for settings: a relative path is ignored and HOME takes over, with
    // .local/share in place of .config.
    EXPECT_EQ(DataFolderFor("relative", "/home/u"), "/home/u/.local/share/Quillo");
    EXPECT_EQ(DataFolderFor(nullptr, nullptr), "");
}

}  // namespace
}  // namespace quillo
