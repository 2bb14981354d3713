/*
 * Encodes bytes to Base64 and decodes it again through one shared alphabet. Both directions work
 * in groups of three bytes and four characters, packed into a 24-bit integer, and both check the
 * space needed before writing. Decoding clears the output first and again on a bad group, so a
 * failed call leaves no partial bytes.
 */
#include "core/text/base64.h"

#include <cstdint>

namespace quillo {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of an alphabet character, or -1.
int32_t ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

bool AppendBase64(StrView8 bytes, EditStr8& out) {
    // Rounds up to whole groups, in 64 bits so that a huge length cannot overflow: 4 bytes need (4
    // + 2) / 3 * 4 = 8 characters. Checking here means the appends below cannot fail halfway.
    const int64_t needed = (static_cast<int64_t>(bytes.Length()) + 2) / 3 * 4;
    if (needed > out.Free()) return false;
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.Data());
    for (int32_t i = 0; i < bytes.Length(); i += 3) {
        const int32_t left = bytes.Length() - i;
        const uint32_t group = (uint32_t{in[i]} << 16) | (left > 1 ? uint32_t{in[i + 1]} << 8 : 0) |
                               (left > 2 ? uint32_t{in[i + 2]} : 0);
        const char quad[4] = {kAlphabet[(group >> 18) & 63], kAlphabet[(group >> 12) & 63],
                              left > 1 ? kAlphabet[(group >> 6) & 63] : '=',
                              left > 2 ? kAlphabet[group & 63] : '='};
        out.Append(quad, 4);
    }
    return true;
}

bool DecodeBase64(StrView8 text, EditStr8& out) {
    out.Zero();
    const int32_t n = text.Length();
    if (n % 4 != 0) return false;
    int32_t padding = 0;
    if (n > 0 && text.CharAt(n - 1) == '=') ++padding;
    // At most two '=' count as padding; a third, or one elsewhere, reaches ValueOf, gives -1 and
    // is refused.
    if (padding == 1 && n > 1 && text.CharAt(n - 2) == '=') ++padding;
    if (static_cast<int64_t>(n) / 4 * 3 - padding > out.Capacity()) return false;
    for (int32_t i = 0; i < n; i += 4) {
        const bool last = i + 4 == n;
        const int32_t pad = last ? padding : 0;
        uint32_t group = 0;
        for (int32_t k = 0; k < 4; ++k) {
            // Padding adds zero bits: "TQ==" gives 19 and 16, so group is 0x4D0000 and only byte
            // 0x4D is kept.
            const int32_t v = k >= 4 - pad ? 0 : ValueOf(text.CharAt(i + k));
            if (v < 0) {
                out.Zero();
                return false;
            }
            group = (group << 6) | static_cast<uint32_t>(v);
        }
        // The bits that the padding leaves over must be zero, so that each byte string has
        // exactly one accepted encoding.
        if ((pad == 1 && (group & 0xFF) != 0) || (pad == 2 && (group & 0xFFFF) != 0)) {
            out.Zero();
            return false;
        }
        const char bytes[3] = {static_cast<char>(group >> 16), static_cast<char>(group >> 8),
                               static_cast<char>(group)};
        out.Append(bytes, 3 - pad);
    }
    return true;
}

}  // namespace quillo
