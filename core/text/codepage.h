// Conversion between legacy 8-bit code pages (by Windows code-page number, as the services and the
// settings name them) and UTF-16, through the C library's iconv.
#pragma once

#include "core/text/str.h"

namespace quillo {

// The code page that stands for "the system's ANSI code page" (setting value 0, unknown pages).
int SystemAnsiCodePage();

// The iconv name of a code page, or null when this system cannot convert it.
const char* CodePageIconvName(int code_page);
bool IsCodePageSupported(int code_page);

// Replaces dst with the UTF-16 form of src. An unsupported code page is replaced by the system
// ANSI code page; a byte that does not decode becomes U+FFFD. Returns the units written.
int32_t WideFromCodePage(StrView8 src, EditStr16& dst, int code_page);

// Replaces dst with src in the code page; characters it cannot express become '?'.
// Returns the bytes written.
int32_t CodePageFromWide(StrView16 src, EditStr8& dst, int code_page);

}  // namespace quillo
