// The table-driven scrambling of the decoded challenge key in the YMSG login.
#pragma once

#include <cstdint>

namespace quillo {

// The divisor the login always uses: the width of the dispatch table.
inline constexpr uint32_t kChallengeDivisor = 96;

// One step of the given dispatch-table type (1 xor, 2 multiply-add, 3 substitution,
// 4 and 5 bit permutation; anything else leaves x unchanged).
uint32_t TransformStep(uint32_t type, uint32_t p1, uint32_t p2, uint32_t x);

// Applies max(count, 1) chained steps chosen through the dispatch table of the given depth; stops
// early at an entry of no type. A loop: a count of 65 534 is 65 534 iterations, never recursion.
// A depth outside 0..4 or a divisor outside 1..96 leaves x unchanged.
uint32_t ChallengeTransform(uint32_t x, uint32_t divisor, int32_t depth, int32_t count);

// The byte of a substitution or permutation row: (id XOR stored byte) & 0xFF, or 0 when no row
// carries the id or the index lies beyond the row.
uint8_t SubstitutionLookup(uint32_t row_id, uint32_t index);
uint8_t PermutationLookup(uint32_t row_id, uint32_t index);

}  // namespace quillo
