// Replaces emoticon codes in HTML-escaped text by image tags. The result is that of replacing,
// pair by pair in table order (the service's table, then the common one), every occurrence of
// the code from the start of the text, resuming just behind each inserted tag - but computed in
// one linear sweep: all occurrences are found at once through the first-character index, then
// granted in priority order (a pair's occurrence counts only where no earlier grant covers it),
// then the output is written in one pass. This equals the pair-by-pair rule because an image
// tag can never take part in a later match: no code contains '<' or '>' or fits inside a tag.
//
// One rule is added: a code never matches when it would start or end inside an escape entity
// ("&#62;)" keeps its '>' instead of becoming "&#62" followed by a wink picture).
#pragma once

#include <cstdint>
#include <vector>

#include "core/text/str.h"
#include "presentation/emoticon_code_set.h"
#include "presentation/growing_text.h"

namespace quillo {

class EmoticonSubstituter {
  public:
    // Appends the substituted text to out. All or nothing: false (out unchanged) when memory
    // runs out.
    bool Substitute(StrView16 text, int32_t protocol, GrowingText16& out);

  private:
    // Runs the removal passes; returns the text the other pairs work on.
    bool RemoveCodes(const EmoticonCodeSet& set, StrView16 text, StrView16& result);
    void FindOccurrences(const EmoticonCodeSet& set, StrView16 text);
    void GrantOccurrences(const EmoticonCodeSet& set, int32_t length);
    bool Emit(const EmoticonCodeSet& set, StrView16 text, GrowingText16& out) const;

    // Scratch kept between calls, so that a steady stream of messages allocates nothing.
    GrowingText16 removed_[2];
    std::vector<int32_t> found_at_;     // position of each occurrence, ascending
    std::vector<uint16_t> found_code_;  // its code's priority
    std::vector<int32_t> by_priority_;  // occurrence indexes sorted by priority, then position
    std::vector<int32_t> priority_start_;
    std::vector<int16_t> cover_;  // per position: free, inside a grant, or a grant's code
};

}  // namespace quillo
