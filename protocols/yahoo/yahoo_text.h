// Small text helpers of the Yahoo session: bounded appends and the code-page conversions of
// group names.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo {

// A group name as received in the code page, replaced by its UTF-8 form.
void GroupFromCodePage(StrView8 group, int code_page, EditStr8& utf8_out);
// A UTF-8 group name in the code page of the setting.
void GroupToCodePage(StrView8 utf8_group, int code_page, EditStr8& out);

// The longest prefix of at most max bytes that does not end inside a UTF-8 sequence (a text with
// no such boundary is cut at max).
int32_t Utf8PrefixLength(StrView8 text, int32_t max);

}  // namespace quillo
