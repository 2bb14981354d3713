/*
 * Creates owner-only folders and files, reads files in blocks, and replaces a file's content as a
 * whole through a temporary file beside it. Descriptors sit in a small owner that closes them on
 * early returns. Both readers go through one block loop, which checks type and size before the
 * first read. A fault hook from the caller is asked before steps of reading and replacing, and a
 * false answer makes that step count as failed.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace quillo::platform {

namespace {

// Octal modes: the owner may read and write (and enter folders), group and others get nothing.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// Owns one descriptor and closes it at the end of the scope. Copying is deleted because two owners
// would close the same number twice.
class UniqueFd {
  public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Close(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now; false when the close reports an error (a late write failure on some systems).
    bool Close() {
        if (fd_ < 0) return true;
        const int rc = ::close(fd_);
        // Cleared whatever close reported, so the destructor cannot close the number again after
        // another open has been given it.
        fd_ = -1;
        return rc == 0;
    }

  private:
    int fd_;
};

// An empty hook allows the step; otherwise the hook's answer decides.
bool Allowed(const FileFaultHook& fault, FileStep step) { return !fault || fault(step); }

// Tries again when a signal interrupts the open. O_CLOEXEC keeps the descriptor from leaking into
// a program started by exec.
int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// write may take fewer bytes than asked: with n = 10 and w = 4, p moves on by 4 and 6 bytes remain
// for the next turn. On failure, part of the data may already be written.
bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".", the current folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeOneFolder(const std::string& path) {
    if (::mkdir(path.c_str(), kFolderMode) == 0) return true;
    // EEXIST also comes up when a plain file has the name, so the type is checked. stat follows
    // links, so a link to a folder counts as one.
    return errno == EEXIST && IsFolder(path);
}

}  // namespace

bool MakePrivateFolder(const std::string& path) {
    if (path.empty()) return false;
    // Starts at 1 to step over a root slash. For "/a/b" the loop makes "/a", and the call after it
    // makes "/a/b".
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        if (path[slash - 1] == '/') continue;  // "a//b"
        if (!MakeOneFolder(path.substr(0, slash))) return false;
    }
    if (!MakeOneFolder(path)) return false;
    // A folder made earlier by hand or by an older version may be open to others.
    struct stat st {};
    // Only the last folder is tightened; existing parents keep their mode. 077 picks the bits of
    // group and others: 0755 & 077 is 055, so chmod runs.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
        return ::chmod(path.c_str(), kFolderMode) == 0;
    return true;
}

bool MakePrivateFile(const std::string& path) {
    // O_NOFOLLOW refuses a link as the last part of the path. Without O_TRUNC, the content of an
    // existing file stays.
    UniqueFd fd(OpenRetrying(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK, kFileMode));
    if (!fd.valid()) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Needed for a file that existed with another mode. It acts on the open descriptor, so
    // renaming the path meanwhile cannot redirect it.
    return (st.st_mode & 0777) == kFileMode || ::fchmod(fd.get(), kFileMode) == 0;
}

namespace {

// ReadFileInBlocks, with an on_block that may end the reading early (false: stop, the outcome is
// kRead).
ReadOutcome ReadBlocks(const std::string& path, bool create_when_absent, size_t block_size,
                       const std::function<bool(StrView8)>& on_block, const FileFaultHook& fault,
                       size_t max_bytes) {
    // O_NONBLOCK keeps a FIFO planted under the name from blocking the open.
    UniqueFd fd(OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK));
    if (!fd.valid()) {
        // Only a missing name goes on to creation; other errors, such as a denied permission, are
        // failures.
        if (errno != ENOENT) return ReadOutcome::kFailed;
        if (!create_when_absent) return ReadOutcome::kAbsent;
        // O_EXCL fails if the name has appeared since the first open, so kCreated means that this
        // call made the file.
        UniqueFd created(
            OpenRetrying(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW, kFileMode));
        if (!created.valid()) return ReadOutcome::kNotCreated;
        ::fchmod(created.get(), kFileMode);  // whatever the umask
        return ReadOutcome::kCreated;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadOutcome::kFailed;
    if (static_cast<uint64_t>(st.st_size) > max_bytes) return ReadOutcome::kFailed;
    // A block size of 0 would make read return 0, which looks like the end of the file.
    if (block_size == 0 || !Allowed(fault, FileStep::kRead)) return ReadOutcome::kFailed;

    std::unique_ptr<char[]> block(new char[block_size]);
    // Stays at or below max_bytes, so max_bytes - total cannot wrap. With a limit of 100 and a
    // total of 90, a piece of 11 bytes fails before on_block gets it.
    size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd.get(), block.get(), block_size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadOutcome::kFailed;
        }
        if (n == 0) return ReadOutcome::kRead;
        // The file grew past the limit while it was read.
        if (static_cast<size_t>(n) > max_bytes - total) return ReadOutcome::kFailed;
        total += static_cast<size_t>(n);
        if (!on_block(StrView8(block.get(), static_cast<int32_t>(n)))) return ReadOutcome::kRead;
    }
}

}  // namespace

// The wrapper always asks for more, so kRead means here that the file was read to its end. On
// kFailed, some blocks may already have been passed on.
ReadOutcome ReadFileInBlocks(const std::string& path, bool create_when_absent, size_t block_size,
                             const std::function<void(StrView8)>& on_block,
                             const FileFaultHook& fault, size_t max_bytes) {
    return ReadBlocks(
        path, create_when_absent, block_size,
        [&](StrView8 piece) {
            on_block(piece);
            return true;
        },
        fault, max_bytes);
}

// A file that is already gone counts as removed, so calling this twice succeeds.
bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

std::string TemporaryFileFor(const std::string& path) { return path + ".tmp"; }

// The order matters: write the temporary file, flush it, close it, then rename it over the target.
// Until the rename the old file is untouched, so a failure before it loses nothing.
bool ReplaceFile(const std::string& path, StrView8 content, const FileFaultHook& fault) {
    const std::string temp = TemporaryFileFor(path);
    if (!Allowed(fault, FileStep::kCreateTemp)) return false;
    // A leftover of an interrupted save is replaced, never followed or reused.
    ::unlink(temp.c_str());
    UniqueFd fd(OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, kFileMode));
    if (!fd.valid()) return false;

    const auto fail = [&] {
        fd.Close();
        ::unlink(temp.c_str());
        return false;
    };
    if (::fchmod(fd.get(), kFileMode) != 0) return fail();

    const size_t size = static_cast<size_t>(content.Length());
    // A refused write puts half of the content, such as 5 of 10 bytes, in the temporary file and
    // then takes the failure path.
    if (!Allowed(fault, FileStep::kWrite)) {
        WriteAll(fd.get(), content.Data(), size / 2);
        return fail();
    }
    if (!WriteAll(fd.get(), content.Data(), size)) return fail();
    if (!Allowed(fault, FileStep::kSyncFile) || ::fsync(fd.get()) != 0) return fail();
    if (!fd.Close()) return fail();
    if (!Allowed(fault, FileStep::kRename) || ::rename(temp.c_str(), path.c_str()) != 0)
        return fail();

    // The new name is in place; flushing the folder makes it survive a power loss.
    if (!Allowed(fault, FileStep::kSyncFolder)) return false;
    UniqueFd folder(OpenRetrying(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY));
    // False from here on does not mean that the old content is still there: the rename has
    // happened, only the flush is unconfirmed.
    return folder.valid() && ::fsync(folder.get()) == 0;
}

// Cuts a longer file at max_bytes instead of failing, which is why ReadBlocks gets SIZE_MAX as its
// limit.
std::optional<std::string> ReadFileLimited(const std::string& path, size_t max_bytes) {
    std::string bytes;
    const auto take = [&](StrView8 block) {
        // With max_bytes at 5000, the first block adds 4096 bytes, the second at most 904, and
        // then the reading stops.
        bytes.append(block.Data(),
                     std::min(static_cast<size_t>(block.Length()), max_bytes - bytes.size()));
        return bytes.size() < max_bytes;
    };
    if (ReadBlocks(path, false, 4096, take, {}, SIZE_MAX) != ReadOutcome::kRead)
        return std::nullopt;
    return bytes;
}

}  // namespace quillo::platform
