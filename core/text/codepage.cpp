/*
 * Converts text between code pages and UTF-16 with iconv. Each conversion takes a descriptor from
 * a per-thread cache, reset to its initial state, and lets iconv write straight into the
 * destination buffer. When iconv stops at a character it cannot convert, the loop writes a
 * substitute, steps over the input and calls it again. The destination's length is set only at the
 * end, and text that does not fit is cut off.
 */
#include "core/text/codepage.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <map>
#include <utility>

namespace quillo {
namespace {

struct CodePageName {
    int number;
    const char* iconv_name;
};

// Windows code-page numbers offered to the user, mapped to the names glibc's iconv knows.
constexpr CodePageName kCodePages[] = {
    {437, "CP437"},
    {708, "ISO-8859-6"},
    {709, "ASMO_449"},
    {737, "CP737"},
    {775, "CP775"},
    {850, "CP850"},
    {852, "CP852"},
    {855, "CP855"},
    {857, "CP857"},
    {860, "CP860"},
    {861, "CP861"},
    {862, "CP862"},
    {863, "CP863"},
    {864, "CP864"},
    {865, "CP865"},
    {866, "CP866"},
    {869, "CP869"},
    {874, "CP874"},
    {932, "CP932"},
    {936, "CP936"},
    {949, "CP949"},
    {950, "CP950"},
    {1200, "UTF-16LE"},
    {1250, "CP1250"},
    {1251, "CP1251"},
    {1252, "CP1252"},
    {1253, "CP1253"},
    {1254, "CP1254"},
    {1255, "CP1255"},
    {1256, "CP1256"},
    {1257, "CP1257"},
    {1258, "CP1258"},
    {1361, "JOHAB"},
    {20000, "EUC-TW"},
    {20127, "ANSI_X3.4-1968"},
    {20261, "T.61-8BIT"},
    {20269, "ISO_6937"},
    {20866, "KOI8-R"},
    {21866, "KOI8-U"},
    {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},
};

// The byte order is named explicitly because plain "UTF-16" would make iconv deal in byte order
// marks.
const char* WideName() {
    return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

// Conversion descriptors are costly to open; each thread keeps the ones it used.
class IconvCache {
  public:
    ~IconvCache() {
        for (auto& [key, cd] : open_) iconv_close(cd);
    }
    iconv_t Get(int code_page, bool to_wide) {
        // A descriptor converts one way only, so the direction is part of the key.
        const auto key = std::make_pair(code_page, to_wide);
        auto it = open_.find(key);
        if (it != open_.end()) return it->second;
        const char* name = CodePageIconvName(code_page);
        if (name == nullptr) return reinterpret_cast<iconv_t>(-1);
        iconv_t cd = to_wide ? iconv_open(WideName(), name) : iconv_open(name, WideName());
        // Failures are not stored, so a later call tries to open the page again.
        if (cd != reinterpret_cast<iconv_t>(-1)) open_.emplace(key, cd);
        return cd;
    }

  private:
    std::map<std::pair<int, bool>, iconv_t> open_;
};

// The cache owns the returned descriptor: callers must not close it or pass it to another thread.
iconv_t Descriptor(int code_page, bool to_wide) {
    thread_local IconvCache cache;
    iconv_t cd = cache.Get(code_page, to_wide);
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = cache.Get(SystemAnsiCodePage(), to_wide);
    // An earlier conversion may have stopped midway and left shift state behind; this call with
    // null buffers clears it.
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

// Must be a number listed in kCodePages, since Descriptor falls back to it when the requested page
// cannot be opened.
int SystemAnsiCodePage() { return 1252; }

const char* CodePageIconvName(int code_page) {
    for (const auto& cp : kCodePages)
        if (cp.number == code_page) return cp.iconv_name;
    return nullptr;
}

bool IsCodePageSupported(int code_page) {
    const char* name = CodePageIconvName(code_page);
    if (name == nullptr) return false;
    // Being in the table is not enough: the installed iconv may lack the converter, so one is
    // opened as a test.
    iconv_t cd = iconv_open(WideName(), name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

int32_t WideFromCodePage(StrView8 src, EditStr16& dst, int code_page) {
    dst.Zero();
    iconv_t cd = Descriptor(code_page, true);
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char* in = const_cast<char*>(src.Data());
    size_t in_left = static_cast<size_t>(src.Length());
    // iconv may fill the whole capacity through this pointer, so dst must be a StrBuf or HeapStr;
    // a FitStr block has room only for its current content.
    char* out = reinterpret_cast<char*>(dst.MutableData());
    size_t out_left = static_cast<size_t>(dst.Capacity()) * 2;
    const size_t out_total = out_left;
    while (in_left > 0 && out_left >= 2) {
        // Even when it fails, iconv advances both pointers and counts past what it converted. In
        // page 20127 the bytes 41 80 42 give 'A', then a stop at 80, U+FFFD, and 'B' on the second
        // call: 3 units.
        if (iconv(cd, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1)) break;
        // iconv reports a bad sequence before it looks for room: the buffer may be full by now.
        if (errno == E2BIG || out_left < 2) break;
        // An invalid or incomplete sequence: mark it and go on after its first byte.
        const char16_t replacement = 0xFFFD;
        std::memcpy(out, &replacement, 2);
        out += 2;
        out_left -= 2;
        ++in;
        --in_left;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    const int32_t units = static_cast<int32_t>((out_total - out_left) / 2);
    dst.SetLength(units);
    return units;
}

int32_t CodePageFromWide(StrView16 src, EditStr8& dst, int code_page) {
    dst.Zero();
    iconv_t cd = Descriptor(code_page, false);
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    const char16_t* units = src.Data();
    const size_t total_units = static_cast<size_t>(src.Length());
    size_t pos = 0;
    char* out = dst.MutableData();
    size_t out_left = static_cast<size_t>(dst.Capacity());
    const size_t out_total = out_left;
    while (pos < total_units && out_left > 0) {
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units + pos));
        size_t in_left = (total_units - pos) * 2;
        const size_t r = iconv(cd, &in, &in_left, &out, &out_left);
        // Recovers the stopping point from the bytes left over. For "A€B" into page 28591, 4 bytes
        // remain after 'A', so pos = 3 - 2 = 1, the euro sign; the result is "A?B".
        pos = total_units - in_left / 2;
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG || out_left == 0) break;
        // A character the code page cannot express (or a lone surrogate): the default character.
        *out++ = '?';
        --out_left;
        // A valid surrogate pair is one character, so both units are skipped for a single '?'; a
        // lone surrogate skips one.
        pos +=
            (IsHighSurrogate(units[pos]) && pos + 1 < total_units && IsLowSurrogate(units[pos + 1]))
                ? 2
                : 1;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    const int32_t bytes = static_cast<int32_t>(out_total - out_left);
    // iconv wrote behind the string's back, so the length must be set here for the bytes to count.
    dst.SetLength(bytes);
    return bytes;
}

}  // namespace quillo
