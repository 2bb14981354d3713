#include "core/text/percent_decode.h"

namespace quillo {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

HeapStr8 PercentDecode(StrView8 text) {
    HeapStr8 out = HeapStr8::New(text.Length());
    const char* p = text.Data();
    const int32_t n = text.Length();
    int32_t i = 0;
    // One pass: a decoded byte is never looked at again, so a decoded '%' stays as it is.
    while (i < n) {
        if (p[i] != '%') {
            out.AppendChar(p[i++]);
            continue;
        }
        if (n - i - 1 < 2) break;
        // Read from the second character backwards, stopping at the first non-hex one.
        int value = 0;
        const int low = HexValue(p[i + 2]);
        if (low >= 0) {
            value = low;
            const int high = HexValue(p[i + 1]);
            if (high >= 0) value += high * 16;
        }
        out.AppendChar(static_cast<char>(value));
        i += 3;
    }
    out.Append(p + i, n - i);
    return out;
}

}  // namespace quillo
