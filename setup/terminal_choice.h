// The language question without a display: the five languages as a numbered list, answered with a
// number or a language tag. An empty answer or the end of the input chooses English, as pressing
// OK in the dialog without touching the list does.
#pragma once

#include <istream>
#include <ostream>

namespace quillo::setup {

// Asks until an answer names a language or the input ends; returns the row.
int AskLanguageOnTerminal(std::istream& in, std::ostream& out);

}  // namespace quillo::setup
