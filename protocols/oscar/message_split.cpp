/*
 * Cuts a long text into pieces by one of two routes. The code-page route widens the text to UTF-16
 * and converts trial prefixes of what is left, because a prefix's size in bytes is known only
 * after conversion. The UTF-8 route needs no conversion and just looks for a sequence boundary
 * within the budget. A zero budget gives no pieces in either.
 */
#include "protocols/oscar/message_split.h"

#include <algorithm>

#include "core/text/codepage.h"
#include "protocols/oscar/oscar_text.h"
#include "protocols/oscar/utf8_boundaries.h"

namespace quillo::oscar {
namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

std::string Convert(StrView16 units, int code_page) {
    HeapStr8 out = HeapStr8::New(units.Length() * 4 + 1);
    CodePageFromWide(units, out, code_page);
    return out.ToStd();
}

// Keeps a surrogate pair together; never goes below one unit.
int32_t BackOffSurrogate(StrView16 wide, int32_t start, int32_t n) {
    // A high surrogate that ends the whole text has no partner to stay with, so it is left in
    // place. Keeping n at 1 or more lets the caller's start move on.
    if (n > 1 && start + n < wide.Length() && IsHighSurrogate(wide.CharAt(start + n - 1)))
        return n - 1;
    return n;
}

}  // namespace

std::vector<std::string> SplitIntoCodePagePieces(std::string_view utf8, int code_page,
                                                 size_t budget) {
    std::vector<std::string> pieces;
    if (budget == 0) return pieces;
    const HeapStr16 wide = WideFromUtf8Text(utf8);
    const StrView16 all = wide;
    int32_t start = 0;
    while (start < all.Length()) {
        const int32_t left = all.Length() - start;
        std::string whole = Convert(all.Mid(start, left), code_page);
        if (whole.size() <= budget) {
            pieces.push_back(std::move(whole));
            break;
        }
        // Every character takes at least one byte, so at most budget units fit; find the most
        // that do.
        int32_t lo = 1;
        int32_t hi = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(left), budget));
        // Converted up front because the loop stores a piece only when a longer prefix fits.
        std::string best = Convert(all.Mid(start, 1), code_page);
        while (lo < hi) {
            // Rounding up keeps mid above lo, so the search ends: lo 4 and hi 5 give 5, where
            // rounding down would give 4 again and again.
            const int32_t mid = lo + (hi - lo + 1) / 2;
            std::string piece = Convert(all.Mid(start, mid), code_page);
            if (piece.size() <= budget) {
                lo = mid;
                best = std::move(piece);
            } else {
                hi = mid - 1;
            }
        }
        const int32_t n = BackOffSurrogate(all, start, lo);
        // The piece found by the search ends in half a pair, so it is converted again without that
        // unit.
        if (n != lo) best = Convert(all.Mid(start, n), code_page);
        pieces.push_back(std::move(best));
        start += n;
    }
    return pieces;
}

std::vector<std::string> SplitIntoUtf8Pieces(std::string_view utf8, size_t budget) {
    std::vector<std::string> pieces;
    if (budget == 0) return pieces;
    while (!utf8.empty()) {
        size_t cut = Utf8CutAtMost(utf8, budget);
        // A single character longer than the budget (not possible for real budgets) goes whole.
        if (cut == 0) cut = Utf8SequenceLength(utf8);
        pieces.emplace_back(utf8.substr(0, cut));
        utf8.remove_prefix(cut);
    }
    return pieces;
}

}  // namespace quillo::oscar
