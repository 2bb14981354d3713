#include "protocols/yahoo/yahoo_text.h"

#include <algorithm>

#include "core/text/codepage.h"
#include "core/text/utf8.h"

namespace quillo {
namespace {

// Group names are at most 50 bytes and units on either side.
constexpr int32_t kGroupUnits = 100;

}  // namespace

void GroupFromCodePage(StrView8 group, int code_page, EditStr8& utf8_out) {
    StrBuf16<kGroupUnits> wide;
    WideFromCodePage(group, wide, code_page);
    Utf8FromWide(wide, utf8_out);
}

void GroupToCodePage(StrView8 utf8_group, int code_page, EditStr8& out) {
    StrBuf16<kGroupUnits> wide;
    WideFromUtf8(utf8_group, wide);
    CodePageFromWide(wide, out, code_page);
}

int32_t Utf8PrefixLength(StrView8 text, int32_t max) {
    if (text.Length() <= max) return text.Length();
    if (max <= 0) return 0;
    // A sequence is at most 4 bytes long, so a boundary lies within the last 3 positions.
    for (int32_t n = max; n > 0 && n > max - 4; --n) {
        const auto next = static_cast<unsigned char>(text.Data()[n]);
        if ((next & 0xC0) != 0x80) return n;
    }
    return max;
}

}  // namespace quillo
