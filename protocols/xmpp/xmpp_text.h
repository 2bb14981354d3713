// Cutting and measuring the UTF-8 text that the stream carries, so that a limit never splits a
// character in two.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo::xmpp {

// The longest prefix of text of at most max_bytes bytes that ends on a character boundary.
StrView8 Utf8Prefix(StrView8 text, int32_t max_bytes);

// The number of UTF-16 code units the UTF-8 text becomes (four-byte sequences count two).
int32_t Utf16Length(StrView8 text);

// Replaces dst with as much of text as fits, cut on a character boundary.
void AssignUtf8Cut(EditStr8& dst, StrView8 text);

// Appends as much of text as fits in dst's free room, cut on a character boundary.
void AppendUtf8Cut(EditStr8& dst, StrView8 text);

}  // namespace quillo::xmpp
