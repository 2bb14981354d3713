#pragma once

#include <string>
#include <string_view>

namespace quillo {

// The MD5-based "$1$" password hash of FreeBSD and glibc crypt(3): returns
// "$1$" + salt + "$" + 22 characters of the crypt alphabet. `salt` may carry the "$1$" prefix
// (so a stored hash can be passed back as the salt); the salt used stops at the next '$' and
// at 8 characters. Bytes of the password are used as given, including any zero bytes.
std::string Md5Crypt(std::string_view password, std::string_view salt);

}  // namespace quillo
