// The messenger's string family: length-counted text in 8-bit (bytes: ASCII, UTF-8 or a legacy
// code page) and 16-bit (UTF-16 code units) widths.
//
//   StrView8 / StrView16       read-only view of characters owned elsewhere (also literals)
//   StrBuf8<N> / StrBuf16<N>   inline buffer of exactly N characters
//   HeapStr8 / HeapStr16       heap block of a fixed capacity, changed only by Realloc
//   EditStr8 / EditStr16       the writing interface that StrBuf and HeapStr share
//
// Capacity rules hold everywhere: assigning truncates to the capacity, appending a piece that does
// not fit is refused whole and leaves the string unchanged. No operation reads or writes outside a
// buffer whatever its arguments: negative counts and out-of-range positions are refused or clamped.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

namespace quillo {

template <class Ch>
class StrView;
template <class Ch>
class HeapStr;
template <class Ch>
class InlineFitted;

namespace detail {

template <class Ch>
constexpr int32_t CStrLength(const Ch* s) {
    if (s == nullptr) return 0;
    int32_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

template <class Ch>
constexpr Ch LowerAsciiChar(Ch c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<Ch>(c - 'A' + 'a') : c;
}

template <class Ch>
using Unsigned = std::make_unsigned_t<Ch>;

}  // namespace detail

// Read-only operations shared by every kind of string. D provides Data() and Length().
template <class D, class Ch>
class ConstStrOps {
  public:
    using View = StrView<Ch>;

    bool IsEmpty() const { return len() == 0; }

    // Character i, or 0 when i is out of range.
    Ch CharAt(int32_t i) const { return (i >= 0 && i < len()) ? ptr()[i] : Ch{0}; }

    // Pointer to character i, or null when i is out of range.
    const Ch* At(int32_t i) const { return (i >= 0 && i < len()) ? ptr() + i : nullptr; }

    // Shorter is smaller whatever the content; equal lengths compare as unsigned characters.
    int Compare(View other) const { return CompareImpl(other, false); }
    int CompareNoCase(View other) const { return CompareImpl(other, true); }
    bool Equals(View other) const { return Compare(other) == 0; }
    bool EqualsNoCase(View other) const { return CompareNoCase(other) == 0; }

    int32_t Find(View needle) const { return FindFrom(0, needle); }

    // Index counted from the start of the whole string; -1 when start >= length.
    int32_t FindFrom(int32_t start, View needle) const {
        const int32_t n = len();
        if (start < 0) start = 0;
        if (needle.Length() == 0) return start < n || (start == 0 && n == 0) ? start : -1;
        if (start >= n) return -1;
        const Ch* p = ptr();
        const Ch* q = needle.Data();
        const int32_t m = needle.Length();
        for (int32_t i = start; i + m <= n; ++i) {
            if (p[i] == q[0] &&
                std::char_traits<Ch>::compare(p + i, q, static_cast<size_t>(m)) == 0)
                return i;
        }
        return -1;
    }

    int32_t FindChar(Ch c) const { return FindCharFrom(0, c); }

    int32_t FindCharFrom(int32_t start, Ch c) const {
        const Ch* p = ptr();
        for (int32_t i = std::max<int32_t>(start, 0); i < len(); ++i)
            if (p[i] == c) return i;
        return -1;
    }

    int32_t FindLastChar(Ch c) const {
        const Ch* p = ptr();
        for (int32_t i = len() - 1; i >= 0; --i)
            if (p[i] == c) return i;
        return -1;
    }

    bool StartsWith(View prefix) const {
        return prefix.Length() <= len() && Left(prefix.Length()).Equals(prefix);
    }
    bool EndsWith(View suffix) const {
        return suffix.Length() <= len() && Right(suffix.Length()).Equals(suffix);
    }

    View Left(int32_t n) const { return View(ptr(), std::clamp<int32_t>(n, 0, len())); }
    View Right(int32_t n) const {
        const int32_t k = std::clamp<int32_t>(n, 0, len());
        return View(ptr() + (len() - k), k);
    }
    View From(int32_t i) const {
        const int32_t k = std::clamp<int32_t>(i, 0, len());
        return View(ptr() + k, len() - k);
    }
    View Mid(int32_t i, int32_t n) const { return From(i).Left(n); }

    // Digits weighted from the last character forwards; no sign and no validation, so a
    // non-digit contributes its distance from '0'. Arithmetic wraps instead of overflowing.
    int64_t ParseDecimal() const {
        uint64_t value = 0;
        uint64_t weight = 1;
        const Ch* p = ptr();
        for (int32_t i = len() - 1; i >= 0; --i) {
            const int64_t digit = static_cast<int64_t>(p[i]) - '0';
            value += static_cast<uint64_t>(digit) * weight;
            weight *= 10;
        }
        return static_cast<int64_t>(value);
    }

    // A new heap string of capacity = length holding a copy.
    HeapStr<Ch> Duplicate() const;

    // Interop with the standard library; the result aliases this string's characters.
    std::basic_string_view<Ch> Sv() const {
        return std::basic_string_view<Ch>(ptr(), static_cast<size_t>(len()));
    }
    std::basic_string<Ch> ToStd() const { return std::basic_string<Ch>(Sv()); }

    View AsView() const { return View(ptr(), len()); }

  private:
    const Ch* ptr() const { return static_cast<const D*>(this)->Data(); }
    int32_t len() const { return static_cast<const D*>(this)->Length(); }

    int CompareImpl(View other, bool fold) const {
        if (len() != other.Length()) return len() < other.Length() ? -1 : 1;
        const Ch* a = ptr();
        const Ch* b = other.Data();
        for (int32_t i = 0; i < len(); ++i) {
            auto x = static_cast<detail::Unsigned<Ch>>(fold ? detail::LowerAsciiChar(a[i]) : a[i]);
            auto y = static_cast<detail::Unsigned<Ch>>(fold ? detail::LowerAsciiChar(b[i]) : b[i]);
            if (x != y) return x < y ? -1 : 1;
        }
        return 0;
    }
};

// A view of characters owned elsewhere; never outlives them. Literals become views whose length
// is known at compile time.
template <class Ch>
class StrView : public ConstStrOps<StrView<Ch>, Ch> {
  public:
    constexpr StrView() = default;
    constexpr StrView(const Ch* data, int32_t length)
        : data_(data), length_(data == nullptr || length < 0 ? 0 : length) {}
    template <size_t N>
    constexpr StrView(const Ch (&literal)[N])  // NOLINT(google-explicit-constructor)
        : data_(literal), length_(static_cast<int32_t>(N - 1)) {}
    constexpr StrView(std::basic_string_view<Ch> sv)  // NOLINT(google-explicit-constructor)
        : data_(sv.data()), length_(static_cast<int32_t>(std::min<size_t>(sv.size(), INT32_MAX))) {}
    StrView(const std::basic_string<Ch>& s)  // NOLINT(google-explicit-constructor)
        : StrView(std::basic_string_view<Ch>(s)) {}

    // A zero-terminated C string.
    static StrView FromCString(const Ch* s) { return StrView(s, detail::CStrLength(s)); }

    constexpr const Ch* Data() const { return data_ == nullptr ? empty() : data_; }
    constexpr int32_t Length() const { return length_; }

  private:
    static constexpr const Ch* empty() {
        if constexpr (std::is_same_v<Ch, char>)
            return "";
        else
            return u"";
    }
    const Ch* data_ = nullptr;
    int32_t length_ = 0;
};

using StrView8 = StrView<char>;
using StrView16 = StrView<char16_t>;

// The writing interface of the writable kinds. StrBuf and HeapStr derive from it and hand it their
// buffer of the full capacity. FitStr is the exception: its characters live in a block sized to
// the content, which this class replaces as the text changes (the capacity stays the limit); a
// FitStr with a short-text buffer keeps texts that fit there inside itself instead.
template <class Ch>
class EditStr : public ConstStrOps<EditStr<Ch>, Ch> {
  public:
    using View = StrView<Ch>;

    EditStr(const EditStr&) = delete;
    EditStr& operator=(const EditStr&) = delete;

    const Ch* Data() const { return data_; }
    // A fitted string's block holds only Length() characters (and no more than that may be
    // written through this pointer); every other kind holds Capacity(). The pointer changes when
    // a fitted string's length does.
    Ch* MutableData() { return data_; }
    int32_t Length() const { return length_; }
    int32_t Capacity() const { return Cap(); }
    int32_t Free() const { return Cap() - length_; }
    bool IsFull() const { return length_ == Cap(); }

    operator View() const { return View(data_, length_); }  // NOLINT(google-explicit-constructor)

    // n < 0 is ignored; otherwise length = min(n, capacity). A fitted string that grows this way
    // gains zero characters.
    void SetLength(int32_t n) {
        if (n < 0) return;
        n = std::min(n, Cap());
        std::unique_ptr<Ch[]> old;
        if (!Refit(n, old)) return;
        if (Fitted() && n > length_) std::fill(data_ + length_, data_ + n, Ch{0});
        length_ = n;
    }
    void Zero() { SetLength(0); }

    void Assign(View text) { Assign(text.Data(), text.Length()); }
    void Assign(const Ch* p, int32_t count) {
        if (count < 0 || (p == nullptr && count > 0)) return;
        const int32_t n = std::min(count, Cap());
        std::unique_ptr<Ch[]> old;  // p may point into it
        if (!Refit(n, old)) return;
        if (n > 0) std::memmove(data_, p, static_cast<size_t>(n) * sizeof(Ch));
        length_ = n;
    }

    // All or nothing. Returns whether the text was added.
    bool Append(View text) { return Append(text.Data(), text.Length()); }
    bool Append(const Ch* p, int32_t count) {
        if (count < 0 || (p == nullptr && count > 0)) return false;
        if (count > Cap() - length_) return false;
        std::unique_ptr<Ch[]> old;  // p may point into it
        if (!Refit(length_ + count, old)) return false;
        if (count > 0) std::memmove(data_ + length_, p, static_cast<size_t>(count) * sizeof(Ch));
        length_ += count;
        return true;
    }
    bool AppendChar(Ch c) { return Append(&c, 1); }

    // Writes a zero character at index length when there is room for it.
    void Terminate() {
        if (length_ < Room()) data_[length_] = 0;
    }

    void LowerAscii() {
        for (int32_t i = 0; i < length_; ++i) data_[i] = detail::LowerAsciiChar(data_[i]);
    }

    void Fill(Ch c) { std::fill(data_, data_ + length_, c); }

    // Removes count characters at pos; refused unless the whole range lies inside the string.
    bool Delete(int32_t pos, int32_t count) {
        if (pos < 0 || pos >= length_ || count < 0 || count > length_ - pos) return false;
        std::memmove(data_ + pos, data_ + pos + count,
                     static_cast<size_t>(length_ - pos - count) * sizeof(Ch));
        Shrink(length_ - count);
        return true;
    }

    // Replaces count characters at pos by text; refused when out of range or over capacity.
    bool Replace(int32_t pos, int32_t count, View text) {
        if (pos < 0 || pos > length_ || count < 0 || count > length_ - pos) return false;
        const int32_t new_length = length_ - count + text.Length();
        if (new_length > Cap()) return false;
        // The replacement may be a view of this very string: take a copy first.
        std::basic_string<Ch> piece(text.Data(), static_cast<size_t>(text.Length()));
        std::unique_ptr<Ch[]> old;
        if (new_length > length_ && !Refit(new_length, old)) return false;
        std::memmove(data_ + pos + piece.size(), data_ + pos + count,
                     static_cast<size_t>(length_ - pos - count) * sizeof(Ch));
        std::memcpy(data_ + pos, piece.data(), piece.size() * sizeof(Ch));
        if (new_length < length_)
            Shrink(new_length);
        else
            length_ = new_length;
        return true;
    }

    // Signed decimal; refused whole when it does not fit.
    bool AppendDecimal(int64_t value) {
        const bool negative = value < 0;
        const uint64_t magnitude = negative
                                       ? static_cast<uint64_t>(0) - static_cast<uint64_t>(value)
                                       : static_cast<uint64_t>(value);
        return AppendDigits(magnitude, 10, false, negative);
    }

    // Unsigned in base 10 or 16 (lower- or upper-case digits); any other base writes nothing.
    bool AppendNumber(uint64_t value, int base, bool upper_case = false) {
        if (base != 10 && base != 16) return false;
        return AppendDigits(value, base, upper_case, false);
    }

    bool SetDecimal(int64_t value) {
        Zero();
        return AppendDecimal(value);
    }
    bool SetNumber(uint64_t value, int base, bool upper_case = false) {
        Zero();
        return AppendNumber(value, base, upper_case);
    }

    // 16-bit: each byte becomes the code unit of the same value, truncated to the capacity.
    void AssignWidened(StrView8 text) requires std::is_same_v<Ch, char16_t> {
        const int32_t n = std::min(text.Length(), Cap());
        std::unique_ptr<Ch[]> old;
        if (!Refit(n, old)) return;
        for (int32_t i = 0; i < n; ++i) data_[i] = static_cast<unsigned char>(text.Data()[i]);
        length_ = n;
    }

    // 8-bit: each code unit becomes its low byte, truncated to the capacity.
    void AssignNarrowed(StrView16 text) requires std::is_same_v<Ch, char> {
        Zero();
        const int32_t n = std::min(text.Length(), Cap());
        std::unique_ptr<Ch[]> old;
        if (!Refit(n, old)) return;
        for (int32_t i = 0; i < n; ++i) data_[i] = static_cast<char>(text.Data()[i] & 0xFF);
        length_ = n;
    }
    bool AppendNarrowed(StrView16 text) requires std::is_same_v<Ch, char> {
        if (text.Length() > Cap() - length_) return false;
        std::unique_ptr<Ch[]> old;
        if (!Refit(length_ + text.Length(), old)) return false;
        for (int32_t i = 0; i < text.Length(); ++i)
            data_[length_ + i] = static_cast<char>(text.Data()[i] & 0xFF);
        length_ += text.Length();
        return true;
    }

  protected:
    EditStr(Ch* data, int32_t capacity) : data_(data), length_(0), capacity_(capacity) {}
    struct FittedTag {};
    // A fitted string of this capacity, empty; with short_buffer, the buffer of an InlineFitted
    // that this string is the base of.
    EditStr(FittedTag, int32_t capacity, Ch* short_buffer = nullptr)
        : data_(short_buffer != nullptr ? short_buffer : EmptyBlock()),
          length_(0),
          capacity_(~(capacity | (short_buffer != nullptr ? kShortBit : 0))) {}
    ~EditStr() = default;

    // Fitted strings: frees the block (the string becomes empty), and takes other's text: its
    // block when it has one, otherwise a copy of its short text. other ends empty. Both are of one
    // kind, so a block taken holds a text too long for this string's short-text buffer.
    void ReleaseFitted() { SetLength(0); }
    void TakeFitted(EditStr& other) {
        ReleaseFitted();
        if (other.OnHeap()) {
            data_ = other.data_;
            length_ = other.length_;
            other.data_ = other.EmptyPlace();
            other.length_ = 0;
            return;
        }
        Assign(other.data_, other.length_);
        other.SetLength(0);
    }

    void Rebind(Ch* data, int32_t capacity) {
        data_ = data;
        capacity_ = capacity;
        length_ = std::min(length_, capacity);
    }
    void SetLengthUnchecked(int32_t n) { length_ = n; }

  private:
    bool AppendDigits(uint64_t value, int base, bool upper_case, bool negative) {
        int32_t digits = 1;
        for (uint64_t v = value / static_cast<uint64_t>(base); v != 0;
             v /= static_cast<uint64_t>(base))
            ++digits;
        const int32_t total = digits + (negative ? 1 : 0);
        if (total > Cap() - length_) return false;
        std::unique_ptr<Ch[]> old;
        if (!Refit(length_ + total, old)) return false;
        const char* table = upper_case ? "0123456789ABCDEF" : "0123456789abcdef";
        Ch* out = data_ + length_ + total;
        uint64_t v = value;
        for (int32_t i = 0; i < digits; ++i) {
            *--out = static_cast<Ch>(table[v % static_cast<uint64_t>(base)]);
            v /= static_cast<uint64_t>(base);
        }
        if (negative) *--out = '-';
        length_ += total;
        return true;
    }

    // A fitted string stores its capacity as ~capacity (negative), so the kind costs no space;
    // kShortBit in it marks one with a short-text buffer.
    static constexpr int32_t kShortBit = 1 << 30;
    bool Fitted() const { return capacity_ < 0; }
    int32_t Cap() const { return Fitted() ? ~capacity_ & ~kShortBit : capacity_; }
    int32_t Room() const {
        if (!Fitted()) return capacity_;
        return OnHeap() ? FittedRoom(length_) : (ShortBuffer() != nullptr ? ShortRoom() : 0);
    }

    // Fitted strings: the short-text buffer, or null when the string has none.
    Ch* ShortBuffer() {
        return HasShortBuffer() ? static_cast<InlineFitted<Ch>*>(this)->buf_ : nullptr;
    }
    const Ch* ShortBuffer() const {
        return HasShortBuffer() ? static_cast<const InlineFitted<Ch>*>(this)->buf_ : nullptr;
    }
    bool HasShortBuffer() const { return Fitted() && (~capacity_ & kShortBit) != 0; }
    static constexpr int32_t ShortRoom();
    // Where an empty fitted string points: its short-text buffer, or the shared empty block.
    Ch* EmptyPlace() {
        Ch* buffer = ShortBuffer();
        return buffer != nullptr ? buffer : EmptyBlock();
    }
    // Whether a fitted string's text is in a heap block of its own.
    bool OnHeap() const { return Fitted() && data_ != EmptyBlock() && data_ != ShortBuffer(); }

    // The characters a fitted block for n characters holds: 0 for none, otherwise steps that
    // match the allocator's size classes, so that appending one character at a time reallocates
    // only every few characters.
    static int32_t FittedRoom(int32_t n) {
        if (n <= 0) return 0;
        const size_t bytes = static_cast<size_t>(n) * sizeof(Ch);
        const size_t rounded = std::max<size_t>(24, ((bytes + 8 + 15) & ~size_t{15}) - 8);
        return static_cast<int32_t>(rounded / sizeof(Ch));
    }
    static Ch* EmptyBlock() {
        static Ch empty[1] = {0};
        return empty;
    }

    // Fitted strings: makes the block hold n characters, keeping the first min(length, n). A
    // text that fits the short-text buffer goes there, a longer one into a heap block. The block
    // replaced goes to old, so that a source inside it stays readable until the caller is done;
    // the caller then sets the length to n. Other strings: nothing to do. False when the memory
    // cannot be had (nothing changed).
    bool Refit(int32_t n, std::unique_ptr<Ch[]>& old) {
        if (!Fitted()) return true;
        const bool on_heap = OnHeap();
        const bool to_heap = n > (ShortBuffer() != nullptr ? ShortRoom() : 0);
        if (to_heap ? on_heap && FittedRoom(n) == FittedRoom(length_) : !on_heap) return true;
        Ch* data = EmptyPlace();
        std::unique_ptr<Ch[]> block;
        if (to_heap) {
            block.reset(new (std::nothrow) Ch[static_cast<size_t>(FittedRoom(n))]);
            if (!block) return false;
            data = block.get();
        }
        const int32_t keep = std::min(length_, n);
        if (keep > 0 && data != data_)
            std::memcpy(data, data_, static_cast<size_t>(keep) * sizeof(Ch));
        if (on_heap) old.reset(data_);
        data_ = block ? block.release() : data;
        return true;
    }
    // Sets a smaller length after an edit in place; a fitted block shrinks with it.
    void Shrink(int32_t n) {
        std::unique_ptr<Ch[]> old;
        if (Refit(n, old)) length_ = n;
        // Without memory for the smaller block the text keeps its old block and length.
    }

    Ch* data_;
    int32_t length_;
    int32_t capacity_;
};

using EditStr8 = EditStr<char>;
using EditStr16 = EditStr<char16_t>;

// The base of a FitStr that keeps short texts inside itself: 8 bytes, which a heap block of the
// smallest size would cost four times over.
template <class Ch>
class InlineFitted : public EditStr<Ch> {
  public:
    static constexpr int32_t kShortRoom = static_cast<int32_t>(8 / sizeof(Ch));

  protected:
    explicit InlineFitted(int32_t capacity)
        : EditStr<Ch>(typename EditStr<Ch>::FittedTag{}, capacity, buf_) {}
    ~InlineFitted() = default;

  private:
    friend class EditStr<Ch>;
    Ch buf_[kShortRoom];
};

template <class Ch>
constexpr int32_t EditStr<Ch>::ShortRoom() {
    return InlineFitted<Ch>::kShortRoom;
}

// An inline buffer of exactly N characters; records hold their text in these.
template <class Ch, int32_t N>
class StrBuf final : public EditStr<Ch> {
    static_assert(N > 0, "a string buffer holds at least one character");

  public:
    StrBuf() : EditStr<Ch>(buf_, N) {}
    StrBuf(StrView<Ch> text) : EditStr<Ch>(buf_, N) { this->Assign(text); }  // NOLINT
    template <size_t M>
    StrBuf(const Ch (&literal)[M]) : StrBuf(StrView<Ch>(literal)) {}  // NOLINT
    StrBuf(const StrBuf& other) : EditStr<Ch>(buf_, N) { this->Assign(other); }
    StrBuf(const EditStr<Ch>& other) : EditStr<Ch>(buf_, N) { this->Assign(other); }  // NOLINT
    StrBuf& operator=(const StrBuf& other) {
        if (this != &other) this->Assign(other);
        return *this;
    }
    StrBuf& operator=(const EditStr<Ch>& other) {
        if (this != &other) this->Assign(other);
        return *this;
    }
    StrBuf& operator=(StrView<Ch> text) {
        this->Assign(text);
        return *this;
    }
    template <size_t M>
    StrBuf& operator=(const Ch (&literal)[M]) {
        this->Assign(StrView<Ch>(literal));
        return *this;
    }

    static constexpr int32_t kCapacity = N;

  private:
    Ch buf_[N];
};

template <int32_t N>
using StrBuf8 = StrBuf<char, N>;
template <int32_t N>
using StrBuf16 = StrBuf<char16_t, N>;

// At most N characters, like StrBuf<Ch, N>, but held in a heap block sized to the content (none
// while empty); records that are kept by the thousand hold their text in these. With ShortInline,
// texts of up to InlineFitted<Ch>::kShortRoom characters are kept inside the string instead, for
// fields whose texts are mostly that short.
template <class Ch, int32_t N, bool ShortInline = false>
class FitStr final : public std::conditional_t<ShortInline, InlineFitted<Ch>, EditStr<Ch>> {
    static_assert(N > 0, "a string holds at least one character");
    static_assert(N < (1 << 30), "the capacity leaves room for the kind bits");
    using Base = std::conditional_t<ShortInline, InlineFitted<Ch>, EditStr<Ch>>;

  public:
    FitStr() : FitStr(Made{}) {}
    FitStr(StrView<Ch> text) : FitStr() { this->Assign(text); }  // NOLINT
    template <size_t M>
    FitStr(const Ch (&literal)[M]) : FitStr(StrView<Ch>(literal)) {}  // NOLINT
    FitStr(const FitStr& other) : FitStr() { this->Assign(other); }
    FitStr(const EditStr<Ch>& other) : FitStr() { this->Assign(other); }  // NOLINT
    FitStr(FitStr&& other) noexcept : FitStr() { this->TakeFitted(other); }
    FitStr& operator=(const FitStr& other) {
        if (this != &other) this->Assign(other);
        return *this;
    }
    FitStr& operator=(FitStr&& other) noexcept {
        if (this != &other) this->TakeFitted(other);
        return *this;
    }
    FitStr& operator=(const EditStr<Ch>& other) {
        if (this != &other) this->Assign(other);
        return *this;
    }
    FitStr& operator=(StrView<Ch> text) {
        this->Assign(text);
        return *this;
    }
    template <size_t M>
    FitStr& operator=(const Ch (&literal)[M]) {
        this->Assign(StrView<Ch>(literal));
        return *this;
    }
    ~FitStr() { this->ReleaseFitted(); }

    static constexpr int32_t kCapacity = N;

  private:
    struct Made {};
    explicit FitStr(Made) requires ShortInline : Base(N) {}
    explicit FitStr(Made) requires(!ShortInline) : Base(typename EditStr<Ch>::FittedTag{}, N) {}
};

template <int32_t N>
using FitStr8 = FitStr<char, N>;
template <int32_t N>
using FitStr16 = FitStr<char16_t, N>;
// Fitted strings for fields whose texts are mostly short (group names, service references).
template <int32_t N>
using ShortFitStr8 = FitStr<char, N, true>;

// A heap block of a fixed capacity. The capacity changes only through Realloc, which the caller
// invokes with its own growth rule; nothing grows by itself.
template <class Ch>
class HeapStr final : public EditStr<Ch> {
  public:
    HeapStr() : EditStr<Ch>(nullptr, 0) {}

    // A string of length 0 and exactly this capacity; a negative capacity or a failed allocation
    // gives an invalid (capacity 0) string.
    static HeapStr New(int32_t capacity) {
        HeapStr s;
        if (capacity > 0) s.Allocate(capacity);
        return s;
    }

    HeapStr(const HeapStr& other) : EditStr<Ch>(nullptr, 0) { CopyFrom(other); }
    HeapStr& operator=(const HeapStr& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    HeapStr(HeapStr&& other) noexcept : EditStr<Ch>(nullptr, 0) { TakeFrom(other); }
    HeapStr& operator=(HeapStr&& other) noexcept {
        if (this != &other) TakeFrom(other);
        return *this;
    }
    ~HeapStr() = default;

    // Keeps the block when its capacity is at least wanted; otherwise moves the content into a
    // block of exactly wanted characters. Returns false (string unchanged) when that fails.
    bool Realloc(int32_t wanted) {
        if (wanted <= this->Capacity()) return true;
        std::unique_ptr<Ch[]> block(new (std::nothrow) Ch[static_cast<size_t>(wanted)]);
        if (!block) return false;
        if (this->Length() > 0)
            std::memcpy(block.get(), this->Data(),
                        static_cast<size_t>(this->Length()) * sizeof(Ch));
        const int32_t length = this->Length();
        block_ = std::move(block);
        this->Rebind(block_.get(), wanted);
        this->SetLengthUnchecked(length);
        return true;
    }

    // Sets the text, growing the block to exactly the text's length when it does not fit.
    bool SetGrowing(StrView<Ch> text) {
        if (text.Length() > this->Capacity()) {
            HeapStr grown = New(text.Length());
            if (grown.Capacity() < text.Length()) return false;
            *this = std::move(grown);
        }
        this->Assign(text);
        return true;
    }

  private:
    void Allocate(int32_t capacity) {
        block_.reset(new (std::nothrow) Ch[static_cast<size_t>(capacity)]);
        this->Rebind(block_.get(), block_ ? capacity : 0);
        this->SetLengthUnchecked(0);
    }
    void CopyFrom(const HeapStr& other) {
        Allocate(other.Capacity());
        this->Assign(other);
    }
    void TakeFrom(HeapStr& other) {
        const int32_t length = other.Length();
        const int32_t capacity = other.Capacity();
        block_ = std::move(other.block_);
        this->Rebind(block_.get(), block_ ? capacity : 0);
        this->SetLengthUnchecked(block_ ? length : 0);
        other.Rebind(nullptr, 0);
        other.SetLengthUnchecked(0);
    }

    std::unique_ptr<Ch[]> block_;
};

using HeapStr8 = HeapStr<char>;
using HeapStr16 = HeapStr<char16_t>;

template <class D, class Ch>
HeapStr<Ch> ConstStrOps<D, Ch>::Duplicate() const {
    HeapStr<Ch> copy = HeapStr<Ch>::New(len());
    copy.Assign(ptr(), len());
    return copy;
}

inline bool operator==(StrView8 a, StrView8 b) { return a.Equals(b); }
inline bool operator==(StrView16 a, StrView16 b) { return a.Equals(b); }

}  // namespace quillo
