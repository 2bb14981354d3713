/*
 * Escapes message text and recognises the entities this produces, so that later steps do not cut
 * through one. The three entities in EscapeEntityLengthAt must match those in EscapeOf and all be
 * kEntityLength long; "<br>" is not counted among them.
 */
#include "presentation/html_escape.h"

namespace quillo {
namespace {

constexpr int32_t kEntityLength = 5;

// The replacement of a character, or an empty view for one that is kept.
StrView16 EscapeOf(char16_t c) {
    switch (c) {
        case u'&':
            return u"&amp;";
        case u'<':
            return u"&#60;";
        case u'>':
            return u"&#62;";
        case u'\n':
            return u"<br>";
        default:
            return {};
    }
}

}  // namespace

bool AppendEscapedHtml(StrView16 text, GrowingText16& out) {
    const int32_t start = out.Length();
    const char16_t* p = text.Data();
    const int32_t n = text.Length();
    int32_t run = 0;  // first character not yet copied
    bool ok = true;
    for (int32_t i = 0; i < n && ok; ++i) {
        const StrView16 escape = EscapeOf(p[i]);
        if (escape.IsEmpty()) continue;
        // Kept characters are copied in runs: for "a<b" this appends "a" and the entity, and the
        // tail "b" follows after the loop.
        ok = out.Append(StrView16(p + run, i - run)) && out.Append(escape);
        run = i + 1;
    }
    if (ok) ok = out.Append(StrView16(p + run, n - run));
    if (!ok) out.Truncate(start);
    return ok;
}

int32_t EscapeEntityLengthAt(StrView16 text, int32_t pos) {
    if (text.CharAt(pos) != u'&') return 0;
    const StrView16 rest = text.Mid(pos, kEntityLength);
    for (const StrView16 entity : {StrView16(u"&amp;"), StrView16(u"&#60;"), StrView16(u"&#62;")}) {
        if (rest.Equals(entity)) return kEntityLength;
    }
    return 0;
}

bool InsideEscapeEntity(StrView16 text, int32_t pos) {
    // An entity around pos can start at most four characters back. In "&#62;)" position 4 is
    // inside, while 0 and 5 are its borders and are not.
    for (int32_t back = 1; back < kEntityLength && pos - back >= 0; ++back) {
        if (text.CharAt(pos - back) == u'&' && EscapeEntityLengthAt(text, pos - back) > back)
            return true;
    }
    return false;
}

}  // namespace quillo
