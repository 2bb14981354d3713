// Text conversions between the wire forms of OSCAR (a code page, big-endian UCS-2, UTF-8) and the
// UTF-8 the records hold. Buffers are sized from the input, so nothing is cut here.
#pragma once

#include <string>
#include <string_view>

#include "core/text/str.h"

namespace quillo::oscar {

std::string Utf8FromCodePageText(std::string_view bytes, int code_page);
std::string CodePageFromUtf8Text(std::string_view utf8, int code_page);
// Byte pairs (high, low) as 16-bit units; a last odd byte counts as high × 256.
std::string Utf8FromUcs2Be(std::string_view bytes);
// Units of UTF-8 text, each as two bytes, high byte first.
std::string Ucs2BeFromUtf8(std::string_view utf8);

HeapStr16 WideFromUtf8Text(std::string_view utf8);
std::string Utf8FromWideText(StrView16 wide);

// Lower case with every space removed: how screen names become contact ids.
std::string NormaliseScreenName(std::string_view name);

}  // namespace quillo::oscar
