// The emoticon code tables: for each service an ordered list of {code, picture}, and a common
// list used after every service's own. Codes are stored as they appear in HTML-escaped message
// text ("&#62;" for '>', "&#60;" for '<', "&amp;" for '&'), because substitution runs after
// escaping. An earlier pair wins over a later one.
#pragma once

#include <cstdint>
#include <span>

#include "core/text/str.h"
#include "presentation/emoticon_picture.h"
#include "presentation/growing_text.h"

namespace quillo {

// The picture of a pair whose code is removed from the text instead of shown as a picture.
constexpr int32_t kRemovedCode = -1;

struct EmoticonCode {
    StrView16 code;
    int32_t picture;  // an EmoticonId, or kRemovedCode
};

// The service's own table (Google Talk shares MSN's); empty for a number that is no service.
std::span<const EmoticonCode> ServiceEmoticonCodes(int32_t protocol);

// The table used after every service's own.
std::span<const EmoticonCode> CommonEmoticonCodes();

// Appends the HTML that replaces a code showing this picture: "<img src = " + name + ">", or
// nothing for kRemovedCode.
bool AppendEmoticonImageTag(int32_t picture, GrowingText16& out);

}  // namespace quillo
