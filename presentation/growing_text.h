// A UTF-16 text that grows by itself: the buffer behind documents and fragments that only get
// longer (a conversation, a formatted message). Growth is geometric, so appending n characters
// piece by piece costs O(n) copying in total.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo {

class GrowingText16 {
  public:
    GrowingText16() = default;
    GrowingText16(const GrowingText16&) = delete;
    GrowingText16& operator=(const GrowingText16&) = delete;
    GrowingText16(GrowingText16&&) noexcept = default;
    GrowingText16& operator=(GrowingText16&&) noexcept = default;

    StrView16 View() const { return text_; }
    operator StrView16() const { return text_; }  // NOLINT(google-explicit-constructor)
    const char16_t* Data() const { return text_.Data(); }
    int32_t Length() const { return text_.Length(); }
    int32_t Capacity() const { return text_.Capacity(); }
    bool IsEmpty() const { return text_.IsEmpty(); }

    // All or nothing; false (text unchanged) only when memory runs out or the length would pass
    // the string family's limit. The piece may be a view of this text itself.
    bool Append(StrView16 piece);
    bool AppendChar(char16_t c) { return Append(StrView16(&c, 1)); }

    // Makes room for at least this many characters in all.
    bool Reserve(int32_t capacity);
    // Makes room for this many more characters.
    bool ReserveExtra(int32_t extra);

    // Cuts the text back to an earlier length (undoing a piece built in place); a longer or
    // negative length is ignored.
    void Truncate(int32_t length) {
        if (length >= 0 && length <= text_.Length()) text_.SetLength(length);
    }

    // Empties the text; the block is kept for the next use.
    void Clear() { text_.Zero(); }

  private:
    HeapStr16 text_;
};

}  // namespace quillo
