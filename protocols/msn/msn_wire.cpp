/*
 * Drives one replaceable link: Open swaps in a new one, and the sending calls go to whichever is
 * current. The transaction counter is not reset by Open.
 */
#include "protocols/msn/msn_wire.h"

namespace quillo::msn {

MsnWire::MsnWire(MsnNetwork& network, ConnectionListener& listener, int64_t payload_keep,
                 int32_t line_capacity)
    : network_(network),
      listener_(listener),
      reader_(payload_keep),
      line_(HeapStr8::New(line_capacity)) {}

void MsnWire::Open(StrView8 host, int32_t port) {
    Close();
    // Overwriting retired_ destroys the link replaced before this one; the link just closed
    // survives, since this call may come from inside it.
    if (current_) retired_ = std::move(current_);
    reader_.Clear();
    current_ = network_.NewLink(listener_);
    if (current_) current_->Open(host, port);
}

void MsnWire::Close() {
    if (current_) current_->Close();
}

int32_t MsnWire::Send(StrView8 word, bool with_id, StrView8 parameters, LineEnd end) {
    if (!current_) return -1;
    // The id is only peeked here and consumed once the line is built, so a line that does not fit
    // leaves no gap in the numbering.
    const int32_t id = with_id ? ids_.Peek() : -1;
    if (!BuildCommandLine(line_, word, id, parameters, end)) return -1;
    if (with_id) ids_.Next();
    current_->Send(line_);
    return with_id ? id : 0;
}

int32_t MsnWire::Write(StrView8 bytes) { return current_ ? current_->Send(bytes) : 0; }

}  // namespace quillo::msn
