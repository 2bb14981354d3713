#include "core/crypto/md5_crypt.h"

#include <algorithm>
#include <cstdint>

#include "core/crypto/md5.h"

namespace quillo {
namespace {

constexpr std::string_view kMagic = "$1$";
constexpr size_t kMaxSaltLength = 8;
constexpr int kRounds = 1000;

std::string_view NormaliseSalt(std::string_view salt) {
    if (salt.starts_with(kMagic)) {
        salt.remove_prefix(kMagic.size());
    }
    salt = salt.substr(0, salt.find('$'));
    return salt.substr(0, kMaxSaltLength);
}

// Appends `count` characters of the crypt alphabet, least significant 6 bits first.
void AppendCrypt64(std::string& out, uint32_t value, int count) {
    static constexpr char kAlphabet[] =
        "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < count; ++i, value >>= 6) {
        out += kAlphabet[value & 0x3F];
    }
}

}  // namespace

std::string Md5Crypt(std::string_view password, std::string_view salt) {
    salt = NormaliseSalt(salt);

    Md5 alternate;
    alternate.Update(password);
    alternate.Update(salt);
    alternate.Update(password);
    const Md5Digest alternate_digest = alternate.Final();

    Md5 md5;
    md5.Update(password);
    md5.Update(kMagic);
    md5.Update(salt);
    for (size_t left = password.size(); left > 0; left -= std::min<size_t>(left, 16)) {
        md5.Update(std::span(alternate_digest).first(std::min<size_t>(left, 16)));
    }
    // The scheme's historical quirk: a zero byte for each set bit of the length, the first
    // password character for each clear one.
    for (size_t bits = password.size(); bits > 0; bits >>= 1) {
        md5.Update((bits & 1) ? std::string_view("\0", 1) : password.substr(0, 1));
    }
    Md5Digest digest = md5.Final();

    // Deliberately slow stretching, varied by round number.
    for (int round = 0; round < kRounds; ++round) {
        const bool odd = round % 2 != 0;
        if (odd) {
            md5.Update(password);
        } else {
            md5.Update(digest);
        }
        if (round % 3 != 0) {
            md5.Update(salt);
        }
        if (round % 7 != 0) {
            md5.Update(password);
        }
        if (odd) {
            md5.Update(digest);
        } else {
            md5.Update(password);
        }
        digest = md5.Final();
    }

    std::string out;
    out.reserve(kMagic.size() + salt.size() + 1 + 22);
    out.append(kMagic).append(salt) += '$';
    auto triple = [&digest](int a, int b, int c) {
        return uint32_t{digest[a]} << 16 | uint32_t{digest[b]} << 8 | uint32_t{digest[c]};
    };
    AppendCrypt64(out, triple(0, 6, 12), 4);
    AppendCrypt64(out, triple(1, 7, 13), 4);
    AppendCrypt64(out, triple(2, 8, 14), 4);
    AppendCrypt64(out, triple(3, 9, 15), 4);
    AppendCrypt64(out, triple(4, 10, 5), 4);
    AppendCrypt64(out, digest[11], 2);
    return out;
}

}  // namespace quillo
