/*
 * Looks up the real user's home folder in the password database and gives an empty string unless
 * it is an absolute path.
 */
#include "platform/user_home.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace quillo::platform {

std::string HomeFromUserDatabase() {
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no size to suggest, hence the fallback.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 ||
        result == nullptr || result->pw_dir == nullptr || result->pw_dir[0] != '/')
        return {};
    return std::string(result->pw_dir);
}

}  // namespace quillo::platform
