/*
 * Builds the temporary home a setup test runs in and the small file helpers around it. The
 * constructor makes the folder and points the environment at it, so it has to run before the code
 * under test looks up any of those variables; the destructor deletes the folder. The environment
 * is not put back.
 */
#include "tests/setup/test_folder.h"

#include "setup/language_table.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace quillo::setup::testing {

namespace fs = std::filesystem;

TestHome::TestHome() {
    std::string pattern = (fs::temp_directory_path() / "quillo-setup-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern, which holds the real name afterwards. An empty
    // root_ marks a failure.
    root_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", Path(".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", Path(".local/share").c_str(), 1);
}

TestHome::~TestHome() {
    std::error_code error;
    // Nothing is removed when no folder was made. The error_code keeps remove_all from throwing
    // inside a destructor.
    if (!root_.empty()) fs::remove_all(root_, error);
}

void WriteText(const std::string& path, std::string_view text) {
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    std::error_code error;
    // symlink_status looks at the link itself rather than its target.
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

std::string ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With an error_code a missing folder gives an empty range, so the result is an empty string
    // instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare with a fixed string.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

void WriteLanguageFiles(const std::string& folder) {
    for (const LanguageRow& row : kLanguages)
        WriteText(folder + "/" + std::string(row.file_name), row.tag);
}

}  // namespace quillo::setup::testing
