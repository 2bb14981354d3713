// What the user types into a search, turned into a full-text query that cannot be read as
// anything but words: every word and every "quoted phrase" becomes a quoted string of the index's
// query language, so operators, column names and stray quotes in the input stay plain text. The
// last word, while it is still being typed (no blank after it), matches as a prefix.
#pragma once

#include <string>
#include <string_view>

namespace quillo::history {

// Empty when the input holds no word to look for.
std::string FullTextQueryFor(std::string_view typed);

}  // namespace quillo::history
