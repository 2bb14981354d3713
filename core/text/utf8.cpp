/*
 * Converts between UTF-8 bytes and 16-bit units in two families. The Wide functions treat each
 * unit alone, while the Utf16 functions join and split surrogate pairs. Both decoders share the
 * lead-byte classification and the two tables, and after a bad sequence they move on by a single
 * byte, so a valid character right behind it is still found. The replacing forms empty dst and
 * then call their appending counterpart.
 */
#include "core/text/utf8.h"

#include <iterator>

namespace quillo {
namespace {

// A surrogate half falls into the three-byte case, so a pair takes six bytes here: 0xD83D alone
// becomes ED A0 BD.
int EncodedSize(char16_t unit) {
    if (unit < 0x80) return 1;
    if (unit < 0x800) return 2;
    return 3;
}

// Number of continuation bytes announced by a lead byte, or -1 for a byte that cannot lead.
int ContinuationCount(unsigned char lead) {
    if (lead < 0x80) return 0;
    if (lead < 0xC0) return -1;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    if (lead < 0xF8) return 3;
    if (lead < 0xFC) return 4;
    if (lead < 0xFE) return 5;
    return -1;
}

// Both tables are indexed by the number of continuation bytes, so -1 must be ruled out before any
// lookup. This one holds the smallest value that needs each length.
constexpr uint32_t kSmallestOfForm[] = {0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
constexpr unsigned char kLeadValueMask[] = {0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};

}  // namespace

int32_t AppendUtf8FromWide(StrView16 src, EditStr8& dst) {
    int32_t budget = dst.Free();
    int32_t written = 0;
    for (int32_t i = 0; i < src.Length() && budget > 0; ++i) {
        const char16_t u = src.Data()[i];
        const int size = EncodedSize(u);
        // The unit is dropped but the loop goes on with one byte less. With 4 bytes free, U+20AC
        // twice and then "a" writes 3 bytes; the second U+20AC uses up the last byte of budget,
        // and "a" is not written.
        if (size > budget) {
            --budget;
            continue;
        }
        char bytes[3];
        if (size == 1) {
            bytes[0] = static_cast<char>(u);
        } else if (size == 2) {
            bytes[0] = static_cast<char>(0xC0 | (u >> 6));
            bytes[1] = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // U+20AC splits into 2, 0x02 and 0x2C, giving E2 82 AC.
            bytes[0] = static_cast<char>(0xE0 | (u >> 12));
            bytes[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (u & 0x3F));
        }
        dst.Append(bytes, size);
        budget -= size;
        written += size;
    }
    return written;
}

int32_t Utf8FromWide(StrView16 src, EditStr8& dst) {
    dst.Zero();
    return AppendUtf8FromWide(src, dst);
}

int32_t AppendWideFromUtf8(StrView8 src, EditStr16& dst) {
    const auto* p = reinterpret_cast<const unsigned char*>(src.Data());
    const int32_t n = src.Length();
    int32_t written = 0;
    int32_t i = 0;
    while (i < n && !dst.IsFull()) {
        const unsigned char lead = p[i];
        const int extra = ContinuationCount(lead);
        if (extra == 0) {
            dst.AppendChar(lead);
            ++written;
            ++i;
            continue;
        }
        if (extra < 0 || extra >= static_cast<int>(std::size(kLeadValueMask))) {  // cannot lead
            ++i;
            continue;
        }
        // Every continuation byte must be present within the input.
        bool valid = i + extra < n;
        uint32_t value = 0;
        // The bytes are read only after the length check, which keeps p[i + k] inside the input.
        if (valid) {
            value = lead & kLeadValueMask[extra];
            for (int k = 1; k <= extra; ++k) {
                const unsigned char c = p[i + k];
                if (c < 0x80 || c > 0xBF) {
                    valid = false;
                    break;
                }
                // Each continuation byte adds six low bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
                value = (value << 6) | (c & 0x3F);
            }
        }
        // Refuses overlong forms: C0 80 decodes to 0, which is below 0x80. The 80 that follows
        // cannot lead either, so both bytes are skipped.
        if (valid && value < kSmallestOfForm[extra]) valid = false;
        if (!valid) {
            ++i;  // skip the lead byte only and resume at the next one
            continue;
        }
        dst.AppendChar(static_cast<char16_t>(value & 0xFFFF));
        ++written;
        i += extra + 1;
    }
    return written;
}

int32_t AppendUtf16FromUtf8(StrView8 src, EditStr16& dst) {
    const auto* p = reinterpret_cast<const unsigned char*>(src.Data());
    const int32_t n = src.Length();
    int32_t written = 0;
    for (int32_t i = 0; i < n && !dst.IsFull();) {
        const int extra = ContinuationCount(p[i]);
        // The tests run left to right and the mask lookup depends on them, so extra is from 0 to 3
        // whenever the table is read.
        bool valid = extra >= 0 && extra <= 3 && i + extra < n;
        uint32_t value = valid ? static_cast<uint32_t>(p[i] & kLeadValueMask[extra]) : 0;
        for (int k = 1; valid && k <= extra; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                valid = false;
            else
                value = (value << 6) | (p[i + k] & 0x3F);
        }
        // !valid has to stay first, as it guards the table lookup against an index of -1. The
        // upper limit is needed because four bytes can hold more than Unicode allows: F4 90 80 80
        // gives 0x110000.
        if (!valid || value < kSmallestOfForm[extra] || value > 0x10FFFF) {
            ++i;
            continue;
        }
        i += extra + 1;
        if (value < 0x10000) {
            dst.AppendChar(static_cast<char16_t>(value));
            ++written;
            continue;
        }
        // U+1F600 less 0x10000 is 0xF600; its upper ten bits are 0x3D and its lower ten 0x200,
        // giving D83D DE00.
        const char16_t pair[2] = {static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)),
                                  static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF))};
        // IsFull() is also false with just one unit free, so the pair can still be refused here;
        // leaving the loop keeps later characters from closing the gap.
        if (!dst.Append(pair, 2)) break;
        written += 2;
    }
    return written;
}

int32_t AppendUtf8FromUtf16(StrView16 src, EditStr8& dst) {
    int32_t written = 0;
    const char16_t* u = src.Data();
    const int32_t n = src.Length();
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c = u[i];
        // The i + 1 < n test precedes the look at the next unit, so a high half at the very end
        // falls through to the replacement branch. For D83D DE00 the sum is 0x10000 + 0xF400 +
        // 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        char bytes[4];
        int size;
        if (c < 0x80) {
            bytes[0] = static_cast<char>(c);
            size = 1;
        } else if (c < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
            size = 2;
        } else if (c < 0x10000) {
            bytes[0] = static_cast<char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
            size = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | (c >> 18));
            bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
            size = 4;
        }
        // Unlike AppendUtf8FromWide, the first refusal ends the conversion, so the output is an
        // unbroken beginning of the text.
        if (!dst.Append(bytes, size)) break;
        written += size;
    }
    return written;
}

int32_t WideFromUtf8(StrView8 src, EditStr16& dst) {
    dst.Zero();
    return AppendWideFromUtf8(src, dst);
}

}  // namespace quillo
