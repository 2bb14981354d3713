#include "setup/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <vector>

namespace quillo::setup {
namespace {

constexpr size_t kCopyBlock = 1 << 16;

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Close(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // False when closing reports a late write error.
    bool Close() {
        if (fd_ < 0) return true;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }

  private:
    int fd_;
};

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes a temporary file beside target through fill, then puts it in target's place.
bool ReplaceThroughTemporary(const std::string& target, mode_t mode,
                             const std::function<bool(int fd)>& fill) {
    std::string temporary = target + ".XXXXXX";
    FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!out.valid()) return false;
    const bool written = ::fchmod(out.get(), mode) == 0 && fill(out.get()) && ::fsync(out.get()) == 0;
    if (!out.Close() || !written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    FileDescriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) ::fsync(folder.get());  // the rename survives a power loss
    return true;
}

}  // namespace

bool CopyFileReplacing(const std::string& source, const std::string& target) {
    // O_NONBLOCK: a FIFO under the source's name must not hang the install.
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in.valid()) return false;
    struct stat status {};
    if (::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    return ReplaceThroughTemporary(target, status.st_mode & 0777, [&](int out) {
        std::vector<char> block(kCopyBlock);
        for (;;) {
            const ssize_t got = ::read(in.get(), block.data(), block.size());
            if (got < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (got == 0) return true;
            if (!WriteAll(out, block.data(), static_cast<size_t>(got))) return false;
        }
    });
}

bool WriteFileReplacing(const std::string& target, std::string_view content, mode_t mode) {
    return ReplaceThroughTemporary(target, mode, [&](int out) {
        return WriteAll(out, content.data(), content.size());
    });
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace quillo::setup
