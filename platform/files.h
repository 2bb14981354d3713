// Reading and writing the messenger's own files, kept private to the user: folders are created
// with mode 0700 and files with mode 0600. A file is replaced through a temporary file in the
// same folder, flushed and renamed over the old one, so that a crash or a full disk leaves either
// the old or the new content, never a mix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/text/str.h"

namespace quillo::platform {

// Points at which a test can make a file operation fail, as an I/O error, a full disk or a crash
// would. Production code passes no hook.
enum class FileStep {
    kRead,        // reading an existing file: an I/O error part way
    kCreateTemp,  // creating the temporary file of a replacement
    kWrite,       // writing it: the disk fills up after half the bytes
    kSyncFile,    // flushing it to the disk
    kRename,      // putting it in place of the old file (a crash just before this step)
    kSyncFolder,  // flushing the folder entry
};

// Returns false to make the step fail.
using FileFaultHook = std::function<bool(FileStep)>;

// Creates the folder and any missing parent with mode 0700; an existing folder is fine, and the
// folder itself (not its parents) is made 0700 when it is open to group or others.
bool MakePrivateFolder(const std::string& path);

// Creates the file empty with mode 0600 when absent; an existing one is narrowed to 0600. False
// when it cannot be made or is not a regular file (a link in its place is refused).
bool MakePrivateFile(const std::string& path);

enum class ReadOutcome {
    kRead,        // the whole file was handed over
    kCreated,     // it was absent and has been created empty
    kAbsent,      // it was absent (and not to be created)
    kNotCreated,  // it was absent and could not be created
    kFailed,      // it exists but could not be read completely
};

// Hands the file's content to on_block in pieces of at most block_size bytes. A file of more
// than max_bytes is not read (kFailed): it is none of the program's own.
ReadOutcome ReadFileInBlocks(const std::string& path, bool create_when_absent, size_t block_size,
                             const std::function<void(StrView8)>& on_block,
                             const FileFaultHook& fault = {}, size_t max_bytes = SIZE_MAX);

// Replaces path (or creates it) with exactly content, mode 0600. On false the old file is as it
// was and no temporary file is left behind.
bool ReplaceFile(const std::string& path, StrView8 content, const FileFaultHook& fault = {});

// Removes the file; true when it is gone (or was never there).
bool RemoveFile(const std::string& path);

// The name of the temporary file that ReplaceFile writes next to path.
std::string TemporaryFileFor(const std::string& path);

// At most max_bytes of the file (reading stops there); nothing when it cannot be opened.
std::optional<std::string> ReadFileLimited(const std::string& path, size_t max_bytes);

}  // namespace quillo::platform
