/*
 * Converts text by way of UTF-16: code page and UCS-2 input is first widened, then written out as
 * UTF-8, and outgoing text takes the same path backwards. Each step allocates its target from the
 * input length before it converts, using the most units one input unit can produce. Screen names
 * skip this path and are handled byte by byte.
 */
#include "protocols/oscar/oscar_text.h"

#include "core/text/codepage.h"
#include "core/text/utf8.h"

namespace quillo::oscar {
namespace {

// Gives at least 1, even for empty input. The cap keeps the cast to int32_t from turning negative
// on huge sizes.
int32_t Capacity(size_t n, size_t factor) {
    const size_t wanted = n * factor + 1;
    return static_cast<int32_t>(std::min<size_t>(wanted, INT32_MAX));
}

}  // namespace

HeapStr16 WideFromUtf8Text(std::string_view utf8) {
    HeapStr16 wide = HeapStr16::New(Capacity(utf8.size(), 1));
    WideFromUtf8(StrView8(utf8), wide);
    return wide;
}

std::string Utf8FromWideText(StrView16 wide) {
    // One UTF-16 unit needs at most 3 UTF-8 bytes; a surrogate pair needs 4 for its two units.
    HeapStr8 utf8 = HeapStr8::New(Capacity(static_cast<size_t>(wide.Length()), 3));
    Utf8FromWide(wide, utf8);
    return utf8.ToStd();
}

std::string Utf8FromCodePageText(std::string_view bytes, int code_page) {
    HeapStr16 wide = HeapStr16::New(Capacity(bytes.size(), 1));
    WideFromCodePage(StrView8(bytes), wide, code_page);
    return Utf8FromWideText(wide);
}

std::string CodePageFromUtf8Text(std::string_view utf8, int code_page) {
    const HeapStr16 wide = WideFromUtf8Text(utf8);
    HeapStr8 out = HeapStr8::New(Capacity(static_cast<size_t>(wide.Length()), 4));
    CodePageFromWide(wide, out, code_page);
    return out.ToStd();
}

std::string Utf8FromUcs2Be(std::string_view bytes) {
    HeapStr16 wide = HeapStr16::New(Capacity(bytes.size() / 2 + 1, 1));
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const auto high = static_cast<unsigned char>(bytes[i]);
        // A missing low byte reads as 0, so a lone last byte 0x04 becomes 0x0400.
        const auto low = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        wide.AppendChar(static_cast<char16_t>(high << 8 | low));
    }
    return Utf8FromWideText(wide);
}

std::string Ucs2BeFromUtf8(std::string_view utf8) {
    const HeapStr16 wide = WideFromUtf8Text(utf8);
    std::string out;
    out.reserve(static_cast<size_t>(wide.Length()) * 2);
    for (int32_t i = 0; i < wide.Length(); ++i) {
        out.push_back(static_cast<char>(wide.CharAt(i) >> 8));
        out.push_back(static_cast<char>(wide.CharAt(i) & 0xFF));
    }
    return out;
}

std::string NormaliseScreenName(std::string_view name) {
    std::string id;
    id.reserve(name.size());
    for (char c : name) {
        if (c == ' ') continue;
        // Only ASCII letters change, whatever the locale; other bytes pass through as they are.
        id.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return id;
}

}  // namespace quillo::oscar
