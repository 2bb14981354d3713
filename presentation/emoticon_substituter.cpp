/*
 * Substitution runs in four steps that hand over through member scratch buffers, so one object
 * must not serve two calls at once. RemoveCodes deletes the removal codes, FindOccurrences lists
 * every match in what remains, GrantOccurrences settles overlaps by priority in cover_, and Emit
 * copies the text with tags in place of the granted codes. The positions in found_at_ and cover_
 * refer to the text after removal, not to the caller's.
 */
#include "presentation/emoticon_substituter.h"

#include <cstring>

#include "presentation/html_escape.h"

namespace quillo {
namespace {

// Both marks are negative so that cover_ can also hold a priority, which is zero or more; Emit
// tells them apart by sign alone.
constexpr int16_t kFree = -1;
constexpr int16_t kCovered = -2;

bool CodeAt(StrView16 text, int32_t pos, StrView16 code) {
    return code.Length() <= text.Length() - pos &&
           std::memcmp(text.Data() + pos, code.Data(), sizeof(char16_t) * code.Length()) == 0;
}

// A code may match only where it neither starts nor ends inside an escape entity.
bool MatchesAt(StrView16 text, int32_t pos, StrView16 code) {
    // Only the end is tested here; callers must rule out a start inside an entity themselves, as
    // both do.
    return CodeAt(text, pos, code) && !InsideEscapeEntity(text, pos + code.Length());
}

}  // namespace

bool EmoticonSubstituter::Substitute(StrView16 text, int32_t protocol, GrowingText16& out) {
    const EmoticonCodeSet& set = EmoticonCodeSetFor(protocol);
    StrView16 source = text;
    if (!RemoveCodes(set, text, source)) return false;
    FindOccurrences(set, source);
    // Leaving here also matters because cover_ still holds the state of an earlier call.
    if (found_at_.empty()) return out.Append(source);
    GrantOccurrences(set, source.Length());
    return Emit(set, source, out);
}

bool EmoticonSubstituter::RemoveCodes(const EmoticonCodeSet& set, StrView16 text,
                                      StrView16& result) {
    result = text;
    for (const EmoticonCode& removal : set.removals) {
        const StrView16 code = removal.code;
        const StrView16 from = result;
        const auto matches = [&](int32_t i) {
            // Comparing the first character rejects most positions cheaply, but it requires that
            // no removal code is empty.
            return from.Data()[i] == code.Data()[0] && !InsideEscapeEntity(from, i) &&
                   MatchesAt(from, i, code);
        };
        int32_t i = 0;
        while (i < from.Length() && !matches(i)) ++i;
        if (i == from.Length()) continue;  // nothing to remove: no copy
        // Write into the scratch buffer that from does not live in.
        GrowingText16& into = from.Data() == removed_[0].Data() ? removed_[1] : removed_[0];
        into.Clear();
        int32_t run = 0;
        while (i < from.Length()) {
            // Matches are sought in from, not in the output, so a code that forms when a removal
            // joins its neighbours survives this pass; only a later removal can still catch it.
            if (matches(i)) {
                if (!into.Append(from.Mid(run, i - run))) return false;
                i += code.Length();
                run = i;
            } else {
                ++i;
            }
        }
        if (!into.Append(from.From(run))) return false;
        result = into;
    }
    return true;
}

void EmoticonSubstituter::FindOccurrences(const EmoticonCodeSet& set, StrView16 text) {
    found_at_.clear();
    found_code_.clear();
    const char16_t* p = text.Data();
    for (int32_t i = 0; i < text.Length(); ++i) {
        const int32_t slot = EmoticonCodeSet::SlotOf(p[i]);
        const int32_t begin = set.first[slot];
        const int32_t end = set.first[slot + 1];
        if (begin == end || InsideEscapeEntity(text, i)) continue;
        // Every code that matches here is recorded, not just the best one, since the best may lose
        // to a grant that overlaps it from another position.
        for (int32_t k = begin; k < end; ++k) {
            const uint16_t priority = set.by_first[k];
            if (!MatchesAt(text, i, set.codes[priority].code)) continue;
            found_at_.push_back(i);
            found_code_.push_back(priority);
        }
    }
}

void EmoticonSubstituter::GrantOccurrences(const EmoticonCodeSet& set, int32_t length) {
    // Counting sort by priority; positions stay ascending within a priority.
    const size_t codes = set.codes.size();
    priority_start_.assign(codes + 1, 0);
    // Counting one place higher makes the running sum below give each priority's first slot. For
    // three codes and found_code_ {2, 0, 2} the counts {0, 1, 0, 2} become {0, 1, 1, 3}, and
    // by_priority_ ends as {1, 0, 2}.
    for (const uint16_t c : found_code_) ++priority_start_[c + 1];
    for (size_t c = 0; c < codes; ++c) priority_start_[c + 1] += priority_start_[c];
    by_priority_.resize(found_at_.size());
    for (size_t o = 0; o < found_at_.size(); ++o)
        by_priority_[priority_start_[found_code_[o]]++] = static_cast<int32_t>(o);

    cover_.assign(static_cast<size_t>(length), kFree);
    for (const int32_t o : by_priority_) {
        const int32_t at = found_at_[o];
        const int32_t code_length = set.codes[found_code_[o]].code.Length();
        bool free = true;
        // The whole span must be free, not just its start: a three-character code at 4 is dropped
        // if an earlier pair already holds position 5.
        for (int32_t i = at; i < at + code_length && free; ++i) free = cover_[i] == kFree;
        if (!free) continue;
        cover_[at] = static_cast<int16_t>(found_code_[o]);
        for (int32_t i = at + 1; i < at + code_length; ++i) cover_[i] = kCovered;
    }
}

bool EmoticonSubstituter::Emit(const EmoticonCodeSet& set, StrView16 text,
                               GrowingText16& out) const {
    const int32_t start = out.Length();
    bool ok = out.ReserveExtra(text.Length());
    int32_t run = 0;
    for (int32_t i = 0; i < text.Length() && ok;) {
        const int16_t granted = cover_[i];
        if (granted < 0) {
            ++i;
            continue;
        }
        const EmoticonCode& pair = set.codes[granted];
        ok = out.Append(text.Mid(run, i - run)) && AppendEmoticonImageTag(pair.picture, out);
        i += pair.code.Length();
        run = i;
    }
    if (ok) ok = out.Append(text.From(run));
    // Drops the tags and text already written, so the caller sees out as it was.
    if (!ok) out.Truncate(start);
    return ok;
}

}  // namespace quillo
