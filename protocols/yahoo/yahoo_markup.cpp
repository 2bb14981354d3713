/*
 * Copies message text while leaving out the service's tags, by jumping from one marker to the
 * next. FindMarker locates an opening, TagEnd says where the text resumes, and StripYahooMarkup
 * appends the stretch before the tag. TagEnd also erases a fade's closing tag from the working
 * copy, so later text moves up while offsets before it hold.
 */
#include "protocols/yahoo/yahoo_markup.h"

#include <array>
#include <string_view>

namespace quillo {
namespace {

enum class Tag { kFont, kEscape, kFade };

struct Marker {
    std::string_view bytes;
    Tag tag;
};

constexpr std::string_view kFadeClose = "</FADE>";
// Tried in this order at each position.
constexpr std::array<Marker, 4> kMarkers = {{
    {"<font size=\"", Tag::kFont},
    {"<font face=\"", Tag::kFont},
    {"\x1b[", Tag::kEscape},
    {"<FADE ", Tag::kFade},
}};

struct Found {
    size_t at = std::string::npos;
    const Marker* marker = nullptr;
};

// The first marker at or after from; a marker counts only when at least one byte follows it.
Found FindMarker(const std::string& t, size_t from) {
    for (size_t c = from; c < t.size(); ++c) {
        if (t[c] != '<' && t[c] != '\x1b') continue;
        for (const Marker& m : kMarkers) {
            if (c + m.bytes.size() < t.size() && t.compare(c, m.bytes.size(), m.bytes) == 0)
                return {c, &m};
        }
    }
    return {};
}

// Where the text resumes after the tag, or npos when the tag is never completed.
size_t TagEnd(std::string& t, const Found& found) {
    const size_t after = found.at + found.marker->bytes.size();
    switch (found.marker->tag) {
        case Tag::kEscape: {
            const size_t m = t.find('m', after);
            return m == std::string::npos ? m : m + 1;
        }
        case Tag::kFont: {
            const size_t close = t.find("\">", after);
            return close == std::string::npos ? close : close + 2;
        }
        case Tag::kFade: {
            const size_t gt = t.find('>', after);
            if (gt == std::string::npos) return gt;
            const size_t close = t.find(kFadeClose, gt + 2);
            if (close == std::string::npos) return close;
            // The closing tag lies beyond the resume point, so the caller's offsets stay valid.
            // With the opening tag ending at index 11 and the closing tag at 13, the text resumes
            // at 12 and runs straight on into what followed the closing tag.
            t.erase(close, kFadeClose.size());
            return gt + 1;
        }
    }
    return std::string::npos;
}

}  // namespace

std::string StripYahooMarkup(StrView8 text) {
    std::string t(text.Sv());
    std::string out;
    out.reserve(t.size());
    size_t kept_from = 0;
    Found found = FindMarker(t, 0);
    while (found.marker != nullptr) {
        const size_t resume = TagEnd(t, found);
        if (resume == std::string::npos) {
            // An unfinished tag stays in the output because kept_from does not move; the search
            // goes on one byte later, so a complete tag inside it is still found.
            found = FindMarker(t, found.at + 1);
            continue;
        }
        out.append(t, kept_from, found.at - kept_from);
        kept_from = resume;
        found = FindMarker(t, kept_from);
    }
    out.append(t, kept_from, std::string::npos);
    return out;
}

}  // namespace quillo
