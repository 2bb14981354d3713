#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo {

// A named status text of one service, tied to one status kind (online, busy, not available,
// away or invisible).
struct CustomStatus {
    static constexpr int32_t kMaxText = 255;

    int32_t kind = 0;
    StrBuf16<kMaxText> text;
    int32_t service = 0;
    int32_t item_id = 0;     // given by the custom statuses dialog
    int32_t command_id = 0;  // the status menu command that chooses it
};

// "ONLINE", "DND", "NA", "AWAY", "INVISIBLE" for kinds 1, 2, 4, 5, 6; empty for any other kind.
StrView16 CustomStatusKindWord(int32_t kind);
// The kind of a word, or 0 when it is none of them (exact comparison).
int32_t CustomStatusKindFromWord(StrView16 word);

}  // namespace quillo
