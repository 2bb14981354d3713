// Install folders cross the setup library's interface as 16-bit text and reach the file system as
// UTF-8. Both conversions are strict: text that is not well formed is refused rather than
// repaired, because a repaired path would name another folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillo::setup {

// None for an unpaired surrogate.
std::optional<std::string> Utf8FromUtf16(std::u16string_view text);
// None for bytes that are not UTF-8 (bad sequences, overlong forms, surrogates, beyond U+10FFFF).
std::optional<std::u16string> Utf16FromUtf8(std::string_view text);

// A zero-terminated 16-bit string from the interface; none for null.
std::optional<std::string> Utf8FromUtf16(const char16_t* text);

}  // namespace quillo::setup
