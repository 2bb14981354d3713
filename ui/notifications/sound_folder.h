// The folder of the event sounds: the .wav files in it and in its subfolders, named by their
// path relative to the folder (a plain file name for a file directly in it). The settings keep
// such names; a name turns back into a file path only when it stays inside the folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/text/str.h"

namespace quillo::ui {

class SoundFolder {
  public:
    static constexpr char kDefaultPath[] = "/usr/share/sounds";
    // A settings value is read back with at most 100 bytes; longer names would not survive.
    static constexpr size_t kMaxName = 100;
    // Longest file path that is played.
    static constexpr size_t kMaxPath = 260;
    // How deep subfolders are searched and how many files are listed at most.
    static constexpr int kMaxDepth = 3;
    static constexpr size_t kMaxFiles = 1000;

    explicit SoundFolder(std::string path = kDefaultPath);

    const std::string& Path() const { return path_; }

    // The names of the wave files, sorted. Symbolic links to folders are not followed; names
    // with control characters or longer than kMaxName are left out.
    std::vector<std::string> WaveFiles() const;

    // The path of an existing file of that name inside the folder; none for an empty name, an
    // absolute one, one with a ".." or "." step or a control character, or a missing file.
    std::optional<std::string> PathOf(StrView8 name) const;

  private:
    std::string path_;
};

}  // namespace quillo::ui
