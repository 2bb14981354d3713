// What the stream reader reports to its session while it reads the server's stream.
#pragma once

#include <cstdint>

#include "core/model/record.h"
#include "core/text/str.h"

namespace quillo::xmpp {

// Bits of the login fields the server offers in its answer to the pre-login query.
enum XmppLoginOffer : uint32_t {
    kOfferPassword = 1,
    kOfferDigest = 2,
};

class XmppReaderListener {
  public:
    virtual ~XmppReaderListener() = default;

    // A finished model event: a contact (codes 2, 5, 12, 15, 55, 61), an incoming message (4),
    // or the sign-in (8). The record is borrowed for the call.
    virtual void OnRecord(Record& record) = 0;
    // The server's stream header arrived; its id is the reader's StreamId().
    virtual void OnStreamHeader() = 0;
    // The answer to the pre-login query ended; offered holds XmppLoginOffer bits.
    virtual void OnLoginFieldsOffered(uint32_t offered) = 0;
    // The login was accepted (the sign-in event has just been raised).
    virtual void OnLoginAccepted() = 0;
    virtual void OnLoginRefused() = 0;
    // The roster answer ended; every item has been reported.
    virtual void OnRosterEnd() = 0;
    // The server confirmed the roster change with this id ("add_", "rem_" or "rnm_" ...).
    virtual void OnRosterChangeConfirmed(StrView8 id) = 0;
};

}  // namespace quillo::xmpp
