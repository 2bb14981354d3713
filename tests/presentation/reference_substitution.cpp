/*
 * Replaces emoticon codes in a text by image tags, one table pair at a time over the whole string.
 * The service's table runs before the common one, so its codes claim shared characters first, and
 * a later pair also searches the tags that earlier pairs inserted.
 */
#include "tests/presentation/reference_substitution.h"

#include <span>

#include "presentation/emoticon_codes.h"
#include "presentation/emoticon_picture.h"

namespace quillo::testing {
namespace {

// True only strictly inside: for "&amp;" at 0, positions 1 to 4 split it, 0 and 5 do not.
bool SplitsEntity(const std::u16string& s, size_t pos) {
    for (const std::u16string_view entity : {u"&amp;", u"&#60;", u"&#62;"}) {
        for (size_t start = pos >= 4 ? pos - 4 : 0; start < pos; ++start) {
            if (s.compare(start, entity.size(), entity) == 0 && start + entity.size() > pos)
                return true;
        }
    }
    return false;
}

void ReplaceAll(std::u16string& s, const EmoticonCode& pair, EntityRule rule) {
    const std::u16string code(pair.code.Sv());
    const std::u16string replacement =
        pair.picture == kRemovedCode ? std::u16string() : ImageTag(EmoticonName(pair.picture).Sv());
    size_t pos = 0;
    for (size_t at; (at = s.find(code, pos)) != std::u16string::npos;) {
        if (rule == EntityRule::kKeepEntities &&
            (SplitsEntity(s, at) || SplitsEntity(s, at + code.size()))) {
            // Moves one character, not a whole code, so an overlapping match further on is still
            // found.
            pos = at + 1;
            continue;
        }
        s.replace(at, code.size(), replacement);
        pos = at + replacement.size();
    }
}

}  // namespace

std::u16string ImageTag(std::u16string_view name) {
    return u"<img src = " + std::u16string(name) + u">";
}

std::u16string ReferenceSubstitute(std::u16string_view text, int32_t protocol, EntityRule rule) {
    std::u16string s(text);
    for (const EmoticonCode& pair : ServiceEmoticonCodes(protocol)) ReplaceAll(s, pair, rule);
    for (const EmoticonCode& pair : CommonEmoticonCodes()) ReplaceAll(s, pair, rule);
    return s;
}

}  // namespace quillo::testing
