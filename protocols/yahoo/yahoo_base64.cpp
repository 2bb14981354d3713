/*
 * Encodes bytes in groups of three, after checking that the whole result fits, so a refused call
 * writes no digits.
 */
#include "protocols/yahoo/yahoo_base64.h"

#include "protocols/yahoo/ymsg_login_tables.h"

namespace quillo {

bool YahooBase64(std::span<const uint8_t> bytes, EditStr8& out) {
    using ymsg_login::kBase64Alphabet;
    out.Zero();
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    const size_t needed = (bytes.size() + 2) / 3 * 4;
    if (needed > static_cast<size_t>(out.Capacity())) return false;
    const char pad = ymsg_login::kBase64Padding.CharAt(0);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // Missing bytes count as zero bits: a lone 0xFF gives 0xFF0000, hence digits 63 and 48,
        // then two pads.
        const uint32_t group = uint32_t{bytes[i]} << 16 |
                               (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                               (left > 2 ? uint32_t{bytes[i + 2]} : 0);
        out.AppendChar(kBase64Alphabet.CharAt(static_cast<int32_t>(group >> 18)));
        out.AppendChar(kBase64Alphabet.CharAt(static_cast<int32_t>((group >> 12) & 63)));
        out.AppendChar(left > 1 ? kBase64Alphabet.CharAt(static_cast<int32_t>((group >> 6) & 63))
                                : pad);
        out.AppendChar(left > 2 ? kBase64Alphabet.CharAt(static_cast<int32_t>(group & 63)) : pad);
    }
    return true;
}

}  // namespace quillo
