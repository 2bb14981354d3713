/*
 * Works out the settings and data folders by one shared rule. FolderFor applies the rule to given
 * values, and DefaultFolder feeds it the environment, then the user database.
 */
#include "storage/files/settings_folder.h"

#include <cstdlib>

#include "platform/user_home.h"

namespace quillo {

namespace {

constexpr char kFolderName[] = "Quillo";

// Unset (null) and empty values both count as not absolute.
bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// The folder under an XDG base folder variable, or under its default below the home folder.
std::string FolderFor(const char* xdg_value, const char* home, const char* home_relative) {
    // With "/x" the result is "/x/Quillo"; with a relative value and the home "/home/u" the
    // settings go to "/home/u/.config/Quillo".
    if (IsAbsolute(xdg_value)) return std::string(xdg_value) + "/" + kFolderName;
    if (IsAbsolute(home)) return std::string(home) + home_relative + kFolderName;
    return {};
}

std::string DefaultFolder(const char* variable, const char* home_relative) {
    std::string folder = FolderFor(std::getenv(variable), std::getenv("HOME"), home_relative);
    if (!folder.empty()) return folder;
    // Reached only when neither variable held an absolute path, so the XDG value is not tried
    // again.
    const std::string home = platform::HomeFromUserDatabase();
    return FolderFor(nullptr, home.empty() ? nullptr : home.c_str(), home_relative);
}

constexpr char kConfigBelowHome[] = "/.config/";
constexpr char kDataBelowHome[] = "/.local/share/";

}  // namespace

std::string SettingsFolderFor(const char* xdg_config_home, const char* home) {
    return FolderFor(xdg_config_home, home, kConfigBelowHome);
}

std::string DefaultSettingsFolder() { return DefaultFolder("XDG_CONFIG_HOME", kConfigBelowHome); }

std::string DataFolderFor(const char* xdg_data_home, const char* home) {
    return FolderFor(xdg_data_home, home, kDataBelowHome);
}

std::string DefaultDataFolder() { return DefaultFolder("XDG_DATA_HOME", kDataBelowHome); }

}  // namespace quillo
