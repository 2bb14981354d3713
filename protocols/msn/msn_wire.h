// One MSN command connection as its owner sees it: the current link, the link it replaced last
// (kept until the next replacement or until the owner goes, because a replacement is usually
// decided inside one of that link's own calls), the line reader and the transaction counter.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "core/text/str.h"
#include "protocols/msn/msn_command.h"
#include "protocols/msn/msn_line_reader.h"
#include "protocols/msn/msn_network.h"

namespace quillo::msn {

class MsnWire {
  public:
    // line_capacity: the longest command line built for sending.
    MsnWire(MsnNetwork& network, ConnectionListener& listener, int64_t payload_keep,
            int32_t line_capacity);
    MsnWire(const MsnWire&) = delete;
    MsnWire& operator=(const MsnWire&) = delete;

    // Retires the current link and connects a new one; the reader starts empty. Links retired
    // before are closed and report nothing more: they go now, so that a server redirecting
    // without end cannot pile them up.
    void Open(StrView8 host, int32_t port);
    // Ends the current link (it stays until the owner goes).
    void Close();
    void EndLoginExchange() {
        if (current_) current_->EndLoginExchange();
    }
    bool HasLink() const { return current_ != nullptr; }

    // Builds "WORD [ID] [PARAMS]" (CR LF unless end says otherwise) and writes it. The id is
    // taken from the counter when with_id is set. Returns the id used (0 without one), or -1 when
    // nothing was written (no link, or the line does not fit and would go out cut).
    int32_t Send(StrView8 word, bool with_id, StrView8 parameters, LineEnd end = LineEnd::kCrLf);
    // Writes bytes as they are; 0 without a link.
    int32_t Write(StrView8 bytes);
    // Writes the connection's last bytes and waits (at most until the deadline) for them to leave.
    int32_t WriteLast(StrView8 bytes, std::chrono::steady_clock::time_point deadline) {
        return current_ ? current_->SendLast(bytes, deadline) : 0;
    }

    MsnLineReader& Reader() { return reader_; }
    TransactionCounter& Ids() { return ids_; }

  private:
    MsnNetwork& network_;
    ConnectionListener& listener_;
    MsnLineReader reader_;
    TransactionCounter ids_;
    HeapStr8 line_;
    std::unique_ptr<MsnLink> current_;
    std::unique_ptr<MsnLink> retired_;
};

}  // namespace quillo::msn
