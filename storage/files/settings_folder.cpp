#include "storage/files/settings_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quillo {

namespace {

constexpr char kFolderName[] = "Quillo";

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// The home folder from the user database, for a process started without HOME.
std::string HomeFromPasswordDatabase() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 ||
        result == nullptr)
        return {};
    return IsAbsolute(result->pw_dir) ? std::string(result->pw_dir) : std::string();
}

}  // namespace

std::string SettingsFolderFor(const char* xdg_config_home, const char* home) {
    if (IsAbsolute(xdg_config_home)) return std::string(xdg_config_home) + "/" + kFolderName;
    if (IsAbsolute(home)) return std::string(home) + "/.config/" + kFolderName;
    return {};
}

std::string DefaultSettingsFolder() {
    std::string folder = SettingsFolderFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (!folder.empty()) return folder;
    const std::string home = HomeFromPasswordDatabase();
    return SettingsFolderFor(nullptr, home.empty() ? nullptr : home.c_str());
}

}  // namespace quillo
