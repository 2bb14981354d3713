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

class JsonLine {
  public:
    JsonLine();

    // Keys must be plain ASCII without quotes, backslashes or control characters.
    JsonLine& Text(std::string_view key, StrView8 utf8);
    JsonLine& Text(std::string_view key, StrView16 utf16);
    JsonLine& Number(std::string_view key, int64_t value);
    // value must already be JSON (an array or object built elsewhere).
    JsonLine& Json(std::string_view key, std::string_view value);

    // The object, without a line end.
    std::string Finish() && {
        body_.push_back('}');
        return std::move(body_);
    }
    std::string Finish() const& { return body_ + "}"; }

  private:
    static constexpr size_t kTypicalLine = 384;  // a contact event with its fields

    void Key(std::string_view key);

    std::string body_;
};

}  // namespace quillo::cli
