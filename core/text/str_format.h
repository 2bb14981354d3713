// The family's printf-like formatter with exactly five placeholders:
//   %% a percent sign, %S a string object, %s a zero-terminated C string,
//   %d a signed decimal, %x lower-case hex of the value widened with its sign to 64 bits.
// Every piece is appended all or nothing; literal bytes are refused one by one when full.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "core/text/str.h"

namespace quillo {

class FormatArg {
  public:
    enum class Kind { kString, kCString, kInteger };

    FormatArg(StrView8 s) : kind_(Kind::kString), str_(s) {}  // NOLINT(google-explicit-constructor)
    template <size_t N>
    FormatArg(const char (&literal)[N]) : FormatArg(StrView8(literal)) {}  // NOLINT
    FormatArg(const EditStr8& s) : FormatArg(StrView8(s)) {}               // NOLINT
    FormatArg(const char* s) : kind_(Kind::kCString), cstr_(s) {}          // NOLINT
    template <class T>
    requires std::is_integral_v<T> FormatArg(T v)
        : kind_(Kind::kInteger), int_(static_cast<int64_t>(v)) {}  // NOLINT

    Kind kind() const { return kind_; }
    StrView8 str() const { return kind_ == Kind::kCString ? StrView8::FromCString(cstr_) : str_; }
    int64_t integer() const { return int_; }

  private:
    Kind kind_;
    StrView8 str_;
    const char* cstr_ = nullptr;
    int64_t int_ = 0;
};

enum class FormatMode {
    kSkipUnknown,  // an unknown placeholder byte is appended without its '%' and formatting goes on
    kStopAtUnknown,  // formatting stops at an unknown placeholder
};

// Appends the formatted text to dst. A missing argument, or one of the wrong kind, ends the
// formatting at that placeholder.
void StrFormat(EditStr8& dst, StrView8 format, std::initializer_list<FormatArg> args,
               FormatMode mode = FormatMode::kStopAtUnknown);

// Zero, then format (an unknown placeholder byte is kept without its '%').
template <class... A>
void Format(EditStr8& dst, StrView8 format, const A&... args) {
    dst.Zero();
    StrFormat(dst, format, {FormatArg(args)...}, FormatMode::kSkipUnknown);
}

// Format without Zero; stops at an unknown placeholder.
template <class... A>
void AppendFormat(EditStr8& dst, StrView8 format, const A&... args) {
    StrFormat(dst, format, {FormatArg(args)...}, FormatMode::kStopAtUnknown);
}

}  // namespace quillo
