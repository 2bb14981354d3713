// UTF-8 <-> UTF-16 conversion on code units, as the wire formats of the services use it:
// every 16-bit unit is encoded on its own (surrogate halves are not paired), and decoding
// skips the lead byte of an invalid sequence without producing a replacement character.
#pragma once

#include "core/text/str.h"

namespace quillo {

// Replaces dst with the UTF-8 form of src; a unit whose encoding no longer fits is dropped and
// uses up one byte of the remaining room. Returns the number of bytes written.
int32_t Utf8FromWide(StrView16 src, EditStr8& dst);

// Replaces dst with the decoded units of src, stopping when either runs out.
// Returns the number of units written.
int32_t WideFromUtf8(StrView8 src, EditStr16& dst);

// Appending forms for callers that build text piece by piece; same rules, into the free room.
int32_t AppendUtf8FromWide(StrView16 src, EditStr8& dst);
int32_t AppendWideFromUtf8(StrView8 src, EditStr16& dst);

// Standard UTF-8 to UTF-16 for text that a conforming parser (Expat) has already validated:
// characters above U+FFFF become surrogate pairs, so nothing is lost. Invalid bytes are skipped
// as above. A pair that no longer fits is dropped whole. Returns the units written.
int32_t AppendUtf16FromUtf8(StrView8 src, EditStr16& dst);

// Standard UTF-16 to UTF-8 for text that leaves the program for a conforming peer (XMPP servers
// and Expat reject encoded surrogate halves): a surrogate pair becomes one four-byte sequence, a
// lone surrogate becomes U+FFFD. A character that no longer fits is dropped whole and the
// conversion stops. Returns the bytes written.
int32_t AppendUtf8FromUtf16(StrView16 src, EditStr8& dst);

}  // namespace quillo
