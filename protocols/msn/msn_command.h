// The sending side of an MSN command connection: command lines with transaction ids.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo::msn {

// Counts transaction ids per connection: 1, 2, 3 ... and back to 1 on a reset.
class TransactionCounter {
  public:
    int32_t Next() { return next_++; }
    int32_t Peek() const { return next_; }
    void Reset() { next_ = 1; }

  private:
    int32_t next_ = 1;
};

enum class LineEnd { kCrLf, kNone };

// "WORD TRID PARAMS\r\n" into out (replacing it); the transaction id is left out when negative,
// the parameter when empty, the CR LF for payload commands. Pieces that do not fit are refused
// whole. Returns false when the line is incomplete for lack of room.
bool BuildCommandLine(EditStr8& out, StrView8 word, int32_t transaction_id, StrView8 parameters,
                      LineEnd end = LineEnd::kCrLf);

}  // namespace quillo::msn
