// One JSON object on one line, built field by field. Every string comes out as valid UTF-8 with
// the characters JSON requires escaped: 8-bit texts are read as UTF-8 (a byte that does not
// belong to a valid sequence becomes U+FFFD), 16-bit texts as UTF-16 (a lone surrogate becomes
// U+FFFD), so whatever a service or the input sends cannot break the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/text/str.h"

namespace quillo::cli {

void AppendJsonString(std::string& out, StrView8 utf8);
void AppendJsonString(std::string& out, StrView16 utf16);

// Whether every byte of text belongs to a valid UTF-8 sequence, as AppendJsonString reads it
// (shortest forms only, no surrogate halves, nothing above U+10FFFF).
bool IsValidUtf8(StrView8 text);

// The key of a field. The program's keys are literals, found plain (printable ASCII without
// quotes or backslashes, and short) while compiling; a key made at run time is looked at here.
// A key that is not plain is written escaped.
class JsonKey {
  public:
    static constexpr size_t kLongestPlain = 32;

    template <size_t N>
    consteval JsonKey(const char (&text)[N])  // NOLINT(google-explicit-constructor)
        : text_(text, N - 1), plain_(IsPlain(text_)) {}
    JsonKey(std::string_view text)  // NOLINT(google-explicit-constructor)
        : text_(text), plain_(IsPlain(text)) {}

    std::string_view Text() const { return text_; }
    bool Plain() const { return plain_; }

  private:
    static constexpr bool IsPlain(std::string_view text) {
        if (text.size() > kLongestPlain) return false;
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\') return false;
        }
        return true;
    }

    std::string_view text_;
    bool plain_;
};

class JsonLine {
  public:
    JsonLine();

    JsonLine& Text(JsonKey key, StrView8 utf8);
    JsonLine& Text(JsonKey key, StrView16 utf16);
    JsonLine& Number(JsonKey key, int64_t value);
    // value must already be JSON (an array or object built elsewhere).
    JsonLine& Json(JsonKey key, std::string_view value);

    // The object, without a line end.
    std::string Finish() && {
        body_.push_back('}');
        return std::move(body_);
    }
    std::string Finish() const& { return body_ + "}"; }

  private:
    static constexpr size_t kTypicalLine = 384;  // a contact event with its fields

    // Room for a plain key with its separator, quotes, colon and a value's opening quote.
    static constexpr size_t kKeyPiece = JsonKey::kLongestPlain + 7;

    // opens_string: the value is a string, whose opening quote goes in with the key.
    void Key(JsonKey key, bool opens_string = false);
    // Writes what Key would append for a plain key into piece; 0 (nothing written) for a key
    // that is not plain.
    size_t PlainKey(JsonKey key, bool opens_string, char* piece) const;

    std::string body_;
};

}  // namespace quillo::cli
