// Escaping of message text for the HTML document: '&', '<' and '>' become "&amp;", "&#60;" and
// "&#62;", a line feed becomes "<br>"; every other character (carriage returns and quotes too)
// is kept. Each character is escaped exactly once, so an entity that a user types stays visible.
#pragma once

#include <cstdint>

#include "core/text/str.h"
#include "presentation/growing_text.h"

namespace quillo {

// All or nothing: false (out unchanged) when memory runs out.
bool AppendEscapedHtml(StrView16 text, GrowingText16& out);

// The length of the escape entity that starts at pos ("&amp;", "&#60;" or "&#62;"), or 0.
int32_t EscapeEntityLengthAt(StrView16 text, int32_t pos);

// Whether pos lies strictly inside an escape entity, so that a cut there would split it.
bool InsideEscapeEntity(StrView16 text, int32_t pos);

}  // namespace quillo
