/*
 * Lists the wave files under one folder as relative names and turns such a name back into a full
 * path. Listing walks the disk on each call; resolving checks the text of the name first and
 * touches the disk only at the end. File system errors give a shorter list or no path, not an
 * exception.
 */
#include "ui/notifications/sound_folder.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/model/login_checks.h"

namespace quillo::ui {

namespace {

namespace fs = std::filesystem;

bool IsWaveName(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
        // Lowers ASCII letters only, independent of the locale, so "Bell.WAV" counts as a wave
        // file.
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return extension == ".wav";
}

// Every step of the name is a plain file or folder name.
bool StaysInside(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    // The bound includes name.size() so that a trailing slash is caught: for "a/" the second round
    // starts at 2, finds an empty step and refuses the name.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view step = name.substr(start, end - start);
        if (step.empty() || step == "." || step == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

SoundFolder::SoundFolder(std::string path) : path_(std::move(path)) {}

std::vector<std::string> SoundFolder::WaveFiles() const {
    std::vector<std::string> names;
    std::error_code error;
    fs::recursive_directory_iterator it(path_, fs::directory_options::skip_permission_denied,
                                        error);
    const fs::recursive_directory_iterator end;
    // An error ends the walk but keeps the names found so far. The file limit applies in directory
    // order, before sorting.
    for (; !error && it != end && names.size() < kMaxFiles; it.increment(error)) {
        // Depth 0 is the folder itself, so "a/b/c/x.wav" at depth 3 is still listed, while a
        // folder at that depth is not entered.
        if (it.depth() >= kMaxDepth) it.disable_recursion_pending();
        // Separate from the loop's error, so one unreadable entry is skipped without ending the
        // walk.
        std::error_code kind_error;
        if (!it->is_regular_file(kind_error) || !IsWaveName(it->path())) continue;
        std::string name = it->path().lexically_relative(path_).string();
        if (name.empty() || name.size() > kMaxName ||
            HasControlCharacters(StrView8(std::string_view(name)))) {
            continue;
        }
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> SoundFolder::PathOf(StrView8 name) const {
    if (HasControlCharacters(name) || !StaysInside(name.Sv())) return std::nullopt;
    std::string path = path_;
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name.Sv());
    if (path.size() > kMaxPath) return std::nullopt;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    return path;
}

}  // namespace quillo::ui
