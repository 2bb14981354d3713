#include "setup/installer/desktop_integration.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/files.h"
#include "setup/file_copy.h"

namespace quillo::setup {
namespace {

constexpr std::string_view kFolderKey = "X-Quillo-InstallDir=";
constexpr size_t kMostEntryBytes = size_t{64} * 1024;

DesktopPaths PathsUnder(const std::string& data_folder) {
    return {data_folder + "/applications/quillo.desktop",
            data_folder + "/icons/hicolor/48x48/apps/quillo.png"};
}

// A value of the desktop entry format: a backslash stands for itself only when doubled.
std::string EscapedValue(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// One argument of the Exec key, quoted, so that spaces and the characters a shell would act on
// stay part of the path; '%' is doubled because the key gives it a meaning of its own.
std::string QuotedArgument(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    out += '"';
    return out;
}

bool MakeParentFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return !error;
}

}  // namespace

DesktopPaths UserDesktopPaths() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return PathsUnder(data);
    const char* home = std::getenv("HOME");
    return PathsUnder(std::string(home != nullptr ? home : "") + "/.local/share");
}

DesktopPaths SystemDesktopPaths() { return PathsUnder("/usr/local/share"); }

std::string DesktopEntryText(std::string_view install_folder) {
    const std::string program = JoinPath(install_folder, "quillo");
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=Quillo\n"
           "GenericName=Instant Messenger\n"
           "Comment=Chat on ICQ, AOL, MSN, Yahoo, Jabber and Google Talk\n"
           "Exec=" +
           EscapedValue(QuotedArgument(program)) +
           "\n"
           // Menus hide the entry while the window program is not installed.
           "TryExec=" +
           EscapedValue(program) +
           "\n"
           "Icon=quillo\n"
           "Terminal=false\n"
           "Categories=Network;InstantMessaging;\n" +
           std::string(kFolderKey) + EscapedValue(install_folder) + "\n";
}

bool InstallDesktopEntry(const DesktopPaths& paths, std::string_view install_folder,
                         const std::string& icon_source) {
    const bool entry = MakeParentFolder(paths.entry) &&
                       WriteFileReplacing(paths.entry, DesktopEntryText(install_folder), 0644);
    const bool icon = MakeParentFolder(paths.icon) && CopyFileReplacing(icon_source, paths.icon);
    return entry && icon;
}

bool RemoveDesktopEntry(const DesktopPaths& paths, std::string_view install_folder) {
    const std::optional<std::string> text = platform::ReadFileLimited(paths.entry, kMostEntryBytes);
    if (!text) return false;
    const std::string line = "\n" + std::string(kFolderKey) + EscapedValue(install_folder) + "\n";
    if (text->find(line) == std::string::npos) return false;
    ::unlink(paths.icon.c_str());
    return ::unlink(paths.entry.c_str()) == 0;
}

}  // namespace quillo::setup
