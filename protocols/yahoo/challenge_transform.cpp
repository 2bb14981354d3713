/*
 * Scrambles a 32-bit number through a chain of table-chosen steps. The number modulo the divisor
 * picks the first dispatch entry, and a hash of each result picks the next. TransformStep runs an
 * entry as arithmetic, byte substitution or bit permutation; the last two read their bytes through
 * Lookup. No state is kept between calls.
 */
#include "protocols/yahoo/challenge_transform.h"

#include <algorithm>
#include <iterator>

#include "protocols/yahoo/ymsg_login_tables.h"

namespace quillo {
namespace {

using namespace ymsg_login;

// Binary search: the rows must be sorted by ascending id, or ids that are present can be missed.
template <class Row>
const Row* FindRow(const Row* rows, int32_t count, uint32_t id) {
    const Row* end = rows + count;
    const Row* it =
        std::lower_bound(rows, end, id, [](const Row& row, uint32_t v) { return row.id < v; });
    return it != end && it->id == id ? it : nullptr;
}

template <class Row>
uint8_t Lookup(const Row* rows, int32_t count, uint32_t id, uint32_t index) {
    const Row* row = FindRow(rows, count, id);
    if (row == nullptr || index >= std::size(row->bytes)) return 0;
    return static_cast<uint8_t>((id ^ row->bytes[index]) & 0xFF);
}

uint32_t Substitute(uint32_t row_id, uint32_t x) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= uint32_t{SubstitutionLookup(row_id, (x >> shift) & 0xFF)} << shift;
    return out;
}

uint32_t Permute(uint32_t row_id, uint32_t x) {
    uint32_t out = 0;
    for (uint32_t i = 0; i < 32; ++i) {
        const uint32_t pos = PermutationLookup(row_id, i);
        // A position of 32 or more drops its bit, since such a shift is undefined. Without a row
        // every position reads 0, so any nonzero x becomes 1.
        if (pos < 32) out |= ((x >> i) & 1u) << pos;
    }
    return out;
}

bool IsStep(uint32_t type) { return type >= kStepXor && type <= kStepPermuteAlt; }

uint32_t ByteHash(uint32_t x) {
    uint32_t h = (x & 0xFF) * kHashMultiplier;
    h = (h ^ ((x >> 8) & 0xFF)) * kHashMultiplier;
    h = (h ^ ((x >> 16) & 0xFF)) * kHashMultiplier;
    h = (h ^ (x >> 24)) * kHashMultiplier;
    return h;
}

}  // namespace

uint8_t SubstitutionLookup(uint32_t row_id, uint32_t index) {
    return Lookup(kSubstitutionRows, kSubstitutionRowCount, row_id, index);
}

uint8_t PermutationLookup(uint32_t row_id, uint32_t index) {
    return Lookup(kPermutationRows, kPermutationRowCount, row_id, index);
}

uint32_t TransformStep(uint32_t type, uint32_t p1, uint32_t p2, uint32_t x) {
    switch (type) {
        case kStepXor:
            return x ^ p1;
        case kStepMultiplyAdd:
            return x * p1 + p2;
        case kStepSubstitute:
            return Substitute(p1, x);
        case kStepPermute:
        case kStepPermuteAlt:
            return Permute(p1, x);
        default:
            return x;
    }
}

uint32_t ChallengeTransform(uint32_t x, uint32_t divisor, int32_t depth, int32_t count) {
    if (depth < 0 || depth >= kDepthCount || divisor == 0 || divisor > kDispatchWidth) return x;
    const DispatchEntry* row = kDispatch[depth];
    const DispatchEntry* entry = &row[x % divisor];
    if (!IsStep(entry->type)) return x;
    x = TransformStep(entry->type, entry->p1, entry->p2, x);
    // The first step is already done, so counts 0 and 1 both give one step and 3 gives two more.
    for (int32_t remaining = count; remaining > 1; --remaining) {
        const uint32_t h = ByteHash(x);
        // Folds the hash to the XOR of its four bytes: 0x01020408 gives 0x0F, which is entry 15
        // with divisor 96.
        const uint32_t selector = ((h >> 8) ^ ((h ^ (h >> 8)) >> 16) ^ h) & 0xFF;
        // Must follow the hash, which reads x before the multiplication. An early return below
        // hands back the multiplied x.
        x *= kStepMultiplier;
        entry = &row[selector % divisor];
        if (!IsStep(entry->type)) return x;
        x = TransformStep(entry->type, entry->p1, entry->p2, x);
    }
    return x;
}

}  // namespace quillo
