// Checks applied to login names typed into the account dialogs.
#pragma once

#include "core/text/str.h"

namespace quillo {

// ICQ 20, AOL 16, MSN 76, Yahoo 87, Jabber 66, Google Talk 80, any other 100.
int32_t MaxLoginLength(int32_t service);

// A screen name: at least 3 characters (4 unless free characters are allowed), at most the
// service's maximum, starting with an ASCII letter; without free characters only letters,
// digits and '_'.
bool IsValidScreenName(StrView8 name, int32_t service, bool allow_free_characters);

// An address: exactly one '@', a '.' from the second character after it on, ending in an ASCII
// letter or digit, and none of / " & : backslash.
bool IsValidAddress(StrView8 address);

// True when text holds a control character (CR, LF, NUL ...) that must never reach a protocol line.
bool HasControlCharacters(StrView8 text);

}  // namespace quillo
