#include "storage/files/settings_folder.h"

#include <cstdlib>

#include "platform/user_home.h"

namespace quillo {

namespace {

constexpr char kFolderName[] = "Quillo";

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string SettingsFolderFor(const char* xdg_config_home, const char* home) {
    if (IsAbsolute(xdg_config_home)) return std::string(xdg_config_home) + "/" + kFolderName;
    if (IsAbsolute(home)) return std::string(home) + "/.config/" + kFolderName;
    return {};
}

std::string DefaultSettingsFolder() {
    std::string folder = SettingsFolderFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (!folder.empty()) return folder;
    const std::string home = platform::HomeFromUserDatabase();
    return SettingsFolderFor(nullptr, home.empty() ? nullptr : home.c_str());
}

}  // namespace quillo
