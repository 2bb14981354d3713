// Cutting a long message text into pieces that each fit one message frame, in order, so that
// nothing typed is lost. Cuts fall between characters only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::oscar {

// The UTF-8 text converted to the code page, in pieces of at most budget bytes each; a cut never
// falls inside a code-page character (double-byte pages included) or a surrogate pair.
std::vector<std::string> SplitIntoCodePagePieces(std::string_view utf8, int code_page,
                                                 size_t budget);

// The UTF-8 text in pieces of at most budget bytes each, never cutting a UTF-8 sequence.
std::vector<std::string> SplitIntoUtf8Pieces(std::string_view utf8, size_t budget);

}  // namespace quillo::oscar
