// Where UTF-8 text may be cut without breaking a character.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillo::oscar {

inline bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the character at the start of text: the lead byte and the continuation bytes after it
// (at least 1 for a non-empty text).
inline size_t Utf8SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    size_t n = 1;
    while (n < text.size() && n < 4 && IsUtf8Continuation(static_cast<unsigned char>(text[n]))) ++n;
    return n;
}

// The largest cut <= limit that ends no character in the middle. A surrogate pair written as two
// three-byte sequences (as UTF-16 text converted unit by unit comes out) stays together.
inline size_t Utf8CutAtMost(std::string_view text, size_t limit) {
    if (limit >= text.size()) return text.size();
    size_t cut = limit;
    while (cut > 0 && IsUtf8Continuation(static_cast<unsigned char>(text[cut]))) --cut;
    // A low surrogate (ED B0..BF) must follow its high surrogate (ED A0..AF).
    const auto is_surrogate = [&](size_t at, unsigned char lo, unsigned char hi) {
        return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xED &&
               static_cast<unsigned char>(text[at + 1]) >= lo &&
               static_cast<unsigned char>(text[at + 1]) <= hi;
    };
    if (cut >= 3 && is_surrogate(cut, 0xB0, 0xBF) && is_surrogate(cut - 3, 0xA0, 0xAF)) cut -= 3;
    return cut;
}

}  // namespace quillo::oscar
