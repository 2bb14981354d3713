// Where the client's JSON lines go: standard output in the program, a list in the tests.
#pragma once

#include <functional>
#include <string_view>

namespace quillo::cli {

// Called with one line without its line end.
using LineOutput = std::function<void(std::string_view line)>;

}  // namespace quillo::cli
