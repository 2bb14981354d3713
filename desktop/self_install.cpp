/*
 * Copies the running executable to a per-user path, then writes a desktop entry whose Exec line
 * names that copy. The check and the install take the same pair of paths, so both look at the same
 * files. A failed copy returns before the entry is written.
 */
#include "desktop/self_install.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace deskferry {

namespace fs = std::filesystem;

SelfInstallPaths DefaultSelfInstallPaths() {
    const char* home = std::getenv("HOME");
    const std::string base = home != nullptr ? home : "";
    const char* data = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME counts: "/data" gives /data/applications/deskferry.desktop,
    // while "data" falls back to .local/share under HOME.
    const std::string data_home = (data != nullptr && *data == '/') ? data : base + "/.local/share";
    return {base + "/.local/bin/deskferry", data_home + "/applications/deskferry.desktop"};
}

bool CanSelfInstall(const std::string& running_program, const SelfInstallPaths& paths) {
    std::error_code ec;
    if (fs::exists(paths.program, ec)) return false;
    return fs::weakly_canonical(running_program, ec) != fs::weakly_canonical(paths.program, ec);
}

bool SelfInstall(const std::string& running_program, const SelfInstallPaths& paths) {
    std::error_code ec;
    // The error needs no check here: without the folder the copy below fails and returns false.
    fs::create_directories(fs::path(paths.program).parent_path(), ec);
    if (!fs::copy_file(running_program, paths.program, fs::copy_options::overwrite_existing, ec))
        return false;
    fs::permissions(paths.program,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
    // Exec takes the path as given by the file manager (%f), never through a shell.
    const std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Deskferry\n"
        "Comment=Deskferry Setup\n"
        "Exec=\"" +
        paths.program +
        "\" %f\n"
        "MimeType=application/vnd.ms-cab-compressed;\n"
        "NoDisplay=false\n"
        "Terminal=false\n";
    fs::create_directories(fs::path(paths.desktop_entry).parent_path(), ec);
    return quillo::platform::ReplaceFile(paths.desktop_entry, entry);
}

}  // namespace deskferry
