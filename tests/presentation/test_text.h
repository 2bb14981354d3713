// Small helpers of the presentation tests.
#pragma once

#include <string>

#include "core/text/str.h"

namespace quillo::testing {

inline std::u16string Str(StrView16 text) { return std::u16string(text.Sv()); }

}  // namespace quillo::testing
