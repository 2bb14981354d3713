#include "presentation/message_formatter.h"

#include "presentation/html_escape.h"

namespace quillo {

// Red is the lowest byte of the colour, so reading from the low end gives the order HTML wants:
// 0x000080FF becomes "FF8000".
bool AppendHtmlColour(ColorRef colour, GrowingText16& out) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    char16_t hex[6];
    for (size_t byte = 0; byte < 3; ++byte) {
        const uint32_t value = (colour >> (8 * byte)) & 0xFF;
        hex[2 * byte] = kDigits[value >> 4];
        hex[2 * byte + 1] = kDigits[value & 0xF];
    }
    return out.Append(StrView16(hex, 6));
}

bool MessageFormatter::AppendFragment(StrView16 text, const FragmentStyle& style, int32_t protocol,
                                      GrowingText16& out) {
    // Escaping goes to scratch first because the substituter needs the complete escaped text; a
    // failure here has not touched out.
    escaped_.Clear();
    if (!AppendEscapedHtml(text, escaped_)) return false;

    const int32_t start = out.Length();
    // The chain stops at the first failed append, and the truncation below then removes the
    // partial fragment, so no unclosed tag stays in the document.
    const bool ok = out.Append(u"<font color=#") && AppendHtmlColour(style.colour, out) &&
                    out.AppendChar(u'>') && (!style.bold || out.Append(u"<b>")) &&
                    (!style.italic || out.Append(u"<i>")) &&
                    emoticons_.substitute(escaped_, protocol, out) &&
                    (!style.italic || out.Append(u"</i>")) &&
                    (!style.bold || out.Append(u"</b>")) && out.Append(u"</font>");
    if (!ok) out.Truncate(start);
    return ok;
}

}  // namespace quillo
