#include "presentation/growing_text.h"

#include <cstddef>
#include <limits>

namespace quillo {
namespace {

constexpr int32_t kMinimumCapacity = 64;
constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();

}  // namespace

// Takes the larger of double the capacity and the request: from 64, a request for 65 gives 128 and
// one for 300 gives 300. The sums are done in 64 bits so that doubling cannot overflow before it
// is capped at kLimit.
bool GrowingText16::Reserve(int32_t capacity) {
    if (capacity <= text_.Capacity()) return true;
    const int64_t doubled = std::max<int64_t>(int64_t{text_.Capacity()} * 2, kMinimumCapacity);
    return text_.Realloc(
        static_cast<int32_t>(std::min(std::max<int64_t>(doubled, capacity), kLimit)));
}

bool GrowingText16::ReserveExtra(int32_t extra) {
    // A negative extra counts as zero, so it never lowers the request.
    const int64_t needed = int64_t{text_.Length()} + std::max(extra, 0);
    return needed <= kLimit && Reserve(static_cast<int32_t>(needed));
}

bool GrowingText16::Append(StrView16 piece) {
    const int64_t needed = int64_t{text_.Length()} + piece.Length();
    if (needed > kLimit) return false;
    if (needed > text_.Capacity()) {
        // Growing frees the old block; a piece that lies inside it is found again by offset.
        const char16_t* begin = text_.Data();
        // This must be worked out before Reserve, while the old block's addresses still mean
        // something.
        const bool inside =
            begin != nullptr && piece.Data() >= begin && piece.Data() < begin + text_.Capacity();
        const std::ptrdiff_t offset = inside ? piece.Data() - begin : 0;
        if (!Reserve(static_cast<int32_t>(needed))) return false;
        if (inside) piece = StrView16(text_.Data() + offset, piece.Length());
    }
    return text_.Append(piece);
}

}  // namespace quillo
