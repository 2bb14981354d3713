/*
 * Builds the package's file list once, from the fixed names plus one entry for each row of the
 * language table, and checks a package folder against it. A row added to that table therefore
 * becomes a required file with no change here.
 */
#include "setup/installer/package_contents.h"

#include <sys/stat.h>

#include "setup/file_copy.h"
#include "setup/language_table.h"
#include "setup/setup_entry_points.h"

namespace quillo::setup {

const std::vector<PackageFile>& PackageFiles() {
    static const std::vector<PackageFile> files = [] {
        std::vector<PackageFile> list = {
            {std::string(kWindowProgram), false},   {"quillo-cli", true},
            {std::string(kInstallerProgram), true}, {QUILLO_SETUP_LIBRARY_NAME, true},
            {std::string(kIconFile), true},
        };
        for (const LanguageRow& row : kLanguages)
            list.push_back({std::string(row.file_name), true});
        return list;
    }();
    return files;
}

std::vector<std::string> MissingPackageFiles(const std::string& package) {
    std::vector<std::string> missing;
    for (const PackageFile& file : PackageFiles()) {
        struct stat status {};
        // stat follows symbolic links, so a link to a regular file passes, while a folder of that
        // name counts as missing.
        if (file.required && (::stat(JoinPath(package, file.name).c_str(), &status) != 0 ||
                              !S_ISREG(status.st_mode)))
            missing.push_back(file.name);
    }
    return missing;
}

}  // namespace quillo::setup
