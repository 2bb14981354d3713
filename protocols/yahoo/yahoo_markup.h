// Removal of the service's own markup from incoming message text: opening font-size, font-face
// and fade tags and ANSI-style escape sequences go, the text between them stays, a closing
// "</FADE>" goes with its opening tag, and a closing "</font>" stays. A tag that is never
// completed is kept as it stands.
#pragma once

#include <string>

#include "core/text/str.h"

namespace quillo {

std::string StripYahooMarkup(StrView8 text);

}  // namespace quillo
