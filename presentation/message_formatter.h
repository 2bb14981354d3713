// Turns one plain message text into the HTML fragment a conversation shows:
//   <font color=#RRGGBB>[<b>][<i>]escaped text with emoticon pictures[</i>][</b>]</font>
// The text is escaped first (html_escape.h), then emoticon codes of the message's service are
// replaced (emoticon_store.h), then the markup is put around it.
#pragma once

#include <cstdint>

#include "core/text/str.h"
#include "presentation/color_ref.h"
#include "presentation/emoticon_store.h"
#include "presentation/growing_text.h"

namespace quillo {

struct FragmentStyle {
    ColorRef colour = 0;
    bool bold = false;
    bool italic = false;
};

// "RRGGBB": the red, green and blue bytes as two upper-case hexadecimal digits each.
bool AppendHtmlColour(ColorRef colour, GrowingText16& out);

class MessageFormatter {
  public:
    explicit MessageFormatter(EmoticonStore& emoticons) : emoticons_(emoticons) {}

    // Appends the fragment for text to out. All or nothing: false (out unchanged) when memory
    // runs out.
    bool AppendFragment(StrView16 text, const FragmentStyle& style, int32_t protocol,
                        GrowingText16& out);

  private:
    EmoticonStore& emoticons_;
    GrowingText16 escaped_;  // scratch kept between messages
};

}  // namespace quillo
