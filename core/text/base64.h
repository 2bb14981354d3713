// Base64 (RFC 4648, standard alphabet, '=' padding, no line breaks or blanks) for text that
// may come from outside (SASL, stored passwords): decoding is strict and bounded, the result goes
// into a buffer of fixed capacity, and anything that is not the one canonical encoding of some
// bytes is refused.
#pragma once

#include "core/text/str.h"

namespace quillo {

// Appends the encoding of bytes to out; false (out unchanged) when it does not fit.
bool AppendBase64(StrView8 bytes, EditStr8& out);

// Replaces out with the bytes that text encodes. False, with out emptied, when text is not
// whole groups of four alphabet characters with correct padding and zero spare bits, or when
// the bytes do not fit in out.
bool DecodeBase64(StrView8 text, EditStr8& out);

}  // namespace quillo
