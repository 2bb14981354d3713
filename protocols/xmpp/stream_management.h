// The client's bookkeeping of stream management (XEP-0198): how many stanzas it has received
// (the h it acknowledges), and the stanzas it has sent that the server has not acknowledged
// yet, kept so that a resumed stream can resend exactly those. Counters wrap at 2^32 as the
// protocol says.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "core/text/str.h"

namespace quillo::xmpp {

class StreamManagement {
  public:
    // Beyond this many unacknowledged stanzas the server is taken to be broken.
    static constexpr size_t kMaxUnacknowledged = 5000;

    struct Stanza {
        std::string text;
        std::string message_to;  // the recipient when the stanza is a chat message
        uint32_t local_id = 0;   // and the message's number, 0 when it has none
    };

    // <enable/> was sent: stanzas are counted and kept from now on.
    void Begin();
    // The server's <enabled/>: its id and whether the stream may be resumed.
    void Enabled(StrView8 id, bool resumable);
    // Stream management is off (refused, or a resumption failed); nothing is kept.
    void Stop();

    bool Active() const { return active_; }
    bool Resumable() const { return active_ && resumable_ && !id_.empty(); }
    StrView8 Id() const { return id_; }

    // A stanza handed to the stream. False when too many wait for their acknowledgement.
    bool Keep(StrView8 text, StrView8 message_to = {}, uint32_t local_id = 0);
    // The server's h: stanzas up to it are dropped. False when h acknowledges stanzas that were
    // never sent.
    bool Acknowledge(uint32_t h);
    const std::deque<Stanza>& Unacknowledged() const { return unacked_; }

    // A stanza arrived; the count starts with the server's <enabled/>.
    void CountReceived() {
        if (enabled_) ++received_;
    }
    uint32_t Received() const { return received_; }

  private:
    bool active_ = false;
    bool enabled_ = false;
    bool resumable_ = false;
    std::string id_;
    uint32_t acknowledged_ = 0;  // the server's last h
    uint32_t received_ = 0;
    std::deque<Stanza> unacked_;
};

// The h attribute of <a/> and <resumed/>: a decimal below 2^32.
bool ParseStanzaCount(StrView8 text, uint32_t& out);

}  // namespace quillo::xmpp
