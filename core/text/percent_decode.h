#pragma once

#include "core/text/str.h"

namespace quillo {

// A copy of text with every %xx sequence decoded into one byte. A decoded '%' is not decoded
// again; a '%' with fewer than two characters after it ends the decoding.
HeapStr8 PercentDecode(StrView8 text);

}  // namespace quillo
