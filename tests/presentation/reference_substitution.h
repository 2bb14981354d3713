// The emoticon substitution done the slow, literal way: pair by pair in table order, every
// occurrence replaced from the start of the text, resuming just behind the inserted text. The
// tests and the fuzz target compare the library's one-sweep substitution against it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillo::testing {

enum class EntityRule {
    kKeepEntities,  // a code that would start or end inside "&amp;", "&#60;" or "&#62;" is skipped
    kPlain,         // codes match anywhere, entities or not
};

std::u16string ReferenceSubstitute(std::u16string_view text, int32_t protocol,
                                   EntityRule rule = EntityRule::kKeepEntities);

// "<img src = " + name + ">".
std::u16string ImageTag(std::u16string_view name);

}  // namespace quillo::testing
