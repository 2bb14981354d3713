// Clean-up of received message text: HTML tags are removed and the two entities that the
// services write for angle brackets are decoded; nothing else is touched.
#pragma once

#include <string>
#include <string_view>

namespace quillo::oscar {

// Drops everything from a '<' through the first '>' after it; a '<' with no '>' after it stays.
std::string RemoveHtmlTags(std::string_view text);

// "&gt" and "&lt" followed by one more character become '>' and '<' (the fourth character,
// normally ';', is dropped). When the text is UTF-8 the dropped character is a whole sequence,
// so the result stays valid UTF-8.
std::string DecodeAngleEntities(std::string_view text, bool utf8);

// Both in the order received message text needs them.
inline std::string CleanReceivedText(std::string_view text, bool utf8) {
    return DecodeAngleEntities(RemoveHtmlTags(text), utf8);
}

}  // namespace quillo::oscar
