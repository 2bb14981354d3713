#include "protocols/xmpp/xmpp_text.h"

namespace quillo::xmpp {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

StrView8 Utf8Prefix(StrView8 text, int32_t max_bytes) {
    if (max_bytes <= 0) return text.Left(0);
    if (text.Length() <= max_bytes) return text;
    int32_t cut = max_bytes;
    // At most three continuation bytes follow a lead byte; a longer run is not UTF-8 and is
    // cut where the limit says.
    for (int32_t back = 0; back < 4 && cut > 0 && IsContinuation(text.CharAt(cut)); ++back) --cut;
    if (IsContinuation(text.CharAt(cut))) cut = max_bytes;
    return text.Left(cut);
}

int32_t Utf16Length(StrView8 text) {
    int32_t units = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const auto c = static_cast<unsigned char>(text.Data()[i]);
        if (IsContinuation(static_cast<char>(c))) continue;
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

void AssignUtf8Cut(EditStr8& dst, StrView8 text) { dst.Assign(Utf8Prefix(text, dst.Capacity())); }

void AppendUtf8Cut(EditStr8& dst, StrView8 text) { dst.Append(Utf8Prefix(text, dst.Free())); }

}  // namespace quillo::xmpp
