// The files of the messenger's package, as the build puts them in its package folder and the
// installer copies them into the install folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillo::setup {

struct PackageFile {
    std::string name;
    bool required;  // the window program is optional until it is part of every build
};

inline constexpr std::string_view kWindowProgram = "quillo";
inline constexpr std::string_view kInstallerProgram = "quillo-install";
inline constexpr std::string_view kIconFile = "quillo.png";

// The programs, the setup library, the five language libraries and the icon.
const std::vector<PackageFile>& PackageFiles();

// The required files that package lacks (as regular files).
std::vector<std::string> MissingPackageFiles(const std::string& package);

}  // namespace quillo::setup
