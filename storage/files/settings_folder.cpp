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

// The folder under an XDG base folder variable, or under its default below the home folder.
std::string FolderFor(const char* xdg_value, const char* home, const char* home_relative) {
    if (IsAbsolute(xdg_value)) return std::string(xdg_value) + "/" + kFolderName;
    if (IsAbsolute(home)) return std::string(home) + home_relative + kFolderName;
    return {};
}

std::string DefaultFolder(const char* variable, const char* home_relative) {
    std::string folder = FolderFor(std::getenv(variable), std::getenv("HOME"), home_relative);
    if (!folder.empty()) return folder;
    const std::string home = HomeFromPasswordDatabase();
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
