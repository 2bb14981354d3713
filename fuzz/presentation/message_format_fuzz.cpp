// Arbitrary text through the message formatter and the emoticon substitution of every service.
// The first byte picks the service (any number, valid or not) and the flags; the rest becomes
// UTF-16: bytes below 0x80 as themselves (so codes and markup characters are cheap to reach),
// 0x80 as U+202A, and other bytes as the high half of a unit whose low half is the next byte.
// Checks: the substitution equals the pair-by-pair rule, the fragment is one font element, and
// outside the tags the result holds no markup character and only whole escape entities.
#include <cstddef>
#include <cstdint>
#include <string>

#include "presentation/emoticon_store.h"
#include "presentation/html_escape.h"
#include "presentation/message_formatter.h"
#include "tests/presentation/reference_substitution.h"

using namespace quillo;

namespace {

std::u16string Decode(const uint8_t* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] < 0x80)
            text += static_cast<char16_t>(data[i]);
        else if (data[i] == 0x80)
            text += u'\u202A';
        else if (i + 1 < size) {
            text += static_cast<char16_t>(data[i] << 8 | data[i + 1]);
            ++i;
        }
    }
    return text;
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Skips the tags the formatter writes; everything else must be text with whole entities.
void CheckMarkup(std::u16string_view html) {
    size_t i = 0;
    while (i < html.size()) {
        if (html[i] == u'<') {
            const size_t close = html.find(u'>', i);
            Check(close != std::u16string_view::npos);
            const std::u16string_view tag = html.substr(i, close + 1 - i);
            Check(tag == u"<br>" || tag == u"<b>" || tag == u"</b>" || tag == u"<i>" ||
                  tag == u"</i>" || tag == u"</font>" || tag.starts_with(u"<font color=#") ||
                  tag.starts_with(u"<img src = "));
            i = close + 1;
        } else {
            Check(html[i] != u'>');
            if (html[i] == u'&')
                Check(EscapeEntityLengthAt(StrView16(html), static_cast<int32_t>(i)) == 5);
            ++i;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t protocol = static_cast<int8_t>(data[0]) % 9;
    const FragmentStyle style{0x00FF64FF, (data[0] & 0x40) != 0, (data[0] & 0x20) != 0};
    const std::u16string text = Decode(data + 1, size - 1);

    static EmoticonStore store;
    GrowingText16 fast;
    Check(store.substitute(text, protocol, fast));
    Check(fast.View().Sv() == testing::ReferenceSubstitute(text, protocol));

    MessageFormatter formatter(store);
    GrowingText16 fragment;
    Check(formatter.AppendFragment(text, style, protocol, fragment));
    const std::u16string_view html = fragment.View().Sv();
    Check(html.starts_with(u"<font color=#FF64FF>") && html.ends_with(u"</font>"));
    CheckMarkup(html);

    GrowingText16 escaped;
    Check(AppendEscapedHtml(text, escaped));
    GrowingText16 substituted;
    Check(store.substitute(escaped, protocol, substituted));
    Check(html.find(substituted.View().Sv()) != std::u16string_view::npos);
    return 0;
}
