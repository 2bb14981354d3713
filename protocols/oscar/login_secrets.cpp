/*
 * Each transformation is a pure function: one XORs a copy of the password byte by byte, the other
 * feeds one MD5 result into a second.
 */
#include "protocols/oscar/login_secrets.h"

#include "core/crypto/as_bytes.h"

namespace quillo::oscar {

// XOR undoes itself, so roasting a roasted password gives the original back.
std::string RoastIcqPassword(std::string_view password) {
    std::string roasted(password);
    for (size_t i = 0; i < roasted.size(); ++i)
        roasted[i] = static_cast<char>(static_cast<uint8_t>(roasted[i]) ^
                                       kIcqRoastTable[i % kIcqRoastPeriod]);
    return roasted;
}

Md5Digest AolLoginDigest(std::string_view key, std::string_view password) {
    const Md5Digest inner = Md5Raw(password);
    Md5 md5;
    md5.Update(key);
    md5.Update(std::span<const uint8_t>(inner));
    md5.Update(kAolDigestText);
    return md5.Final();
}

}  // namespace quillo::oscar
