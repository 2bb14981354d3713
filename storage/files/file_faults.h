// Points at which a test can make a file operation fail, as an I/O error, a full disk or a crash
// would. Production code passes no hook.
#pragma once

#include <functional>

namespace quillo {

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

}  // namespace quillo
