/*
 * Both functions copy the text forward in one pass. Tags must go before entities are decoded: a
 * typed "&lt;b&gt;" then arrives as the text "<b>" instead of being removed as a tag.
 */
#include "protocols/oscar/message_text.h"

#include "protocols/oscar/utf8_boundaries.h"

namespace quillo::oscar {

std::string RemoveHtmlTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('<', i);
        if (open == std::string_view::npos) break;
        const size_t close = text.find('>', open + 1);
        // Without a '>' later on, no '<' from here on starts a tag.
        if (close == std::string_view::npos) break;
        out.append(text.substr(i, open - i));
        i = close + 1;
    }
    // Adds what follows the last tag, or the whole text when there was none.
    out.append(text.substr(std::min(i, text.size())));
    return out;
}

std::string DecodeAngleEntities(std::string_view text, bool utf8) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        const bool gt = rest.starts_with("&gt");
        // An entity with no fourth character is copied as it stands, so "a &gt" does not change.
        if ((gt || rest.starts_with("&lt")) && rest.size() > 3) {
            out.push_back(gt ? '>' : '<');
            i += 3 + (utf8 ? Utf8SequenceLength(rest.substr(3)) : 1);
            continue;
        }
        out.push_back(text[i++]);
    }
    return out;
}

}  // namespace quillo::oscar
