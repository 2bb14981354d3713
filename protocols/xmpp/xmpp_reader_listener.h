// What the stream reader reports to its session while it reads the server's stream.
#pragma once

#include <cstdint>

#include "core/model/record.h"
#include "core/text/str.h"
#include "protocols/xmpp/xmpp_features.h"
#include "protocols/xmpp/xmpp_node.h"

namespace quillo::xmpp {

// Bits of the login fields the server offers in its answer to the pre-login query.
enum XmppLoginOffer : uint32_t {
    kOfferPassword = 1,
    kOfferDigest = 2,
};

class XmppReaderListener {
  public:
    virtual ~XmppReaderListener() = default;

    // A finished model event: a contact (codes 2, 5, 12, 15, 55, 61) or an incoming message (4).
    // The record is borrowed for the call.
    virtual void OnRecord(Record& record) = 0;
    // The server's stream header arrived; its id is the reader's StreamId(), and the reader's
    // FeaturesFollow() tells whether the server will announce its features.
    virtual void OnStreamHeader() = 0;
    // The stream's <stream:features> ended.
    virtual void OnStreamFeatures(const XmppFeatures& features) = 0;
    // The answer to <starttls/>: go ahead (the reader has stopped: the stream continues under
    // TLS with a new reader), or refused.
    virtual void OnTlsProceed() = 0;
    virtual void OnTlsFailure() = 0;
    // A SASL challenge, or the success with its additional data (base64 text, possibly empty).
    // After a success the reader has stopped: a new stream follows, with a new reader.
    virtual void OnSaslChallenge(StrView8 data) = 0;
    virtual void OnSaslSuccess(StrView8 data) = 0;
    // The server ended the SASL exchange with a failure, or sent data too long to take.
    virtual void OnSaslFailure() = 0;
    // The answers to the resource binding and to the session request.
    virtual void OnBindResult(bool bound) = 0;
    virtual void OnSessionResult(bool established) = 0;
    // The answer to the pre-login query ended; offered holds XmppLoginOffer bits.
    virtual void OnLoginFieldsOffered(uint32_t offered) = 0;
    // The legacy login was accepted.
    virtual void OnLoginAccepted() = 0;
    virtual void OnLoginRefused() = 0;
    // The roster answer ended; every item has been reported.
    virtual void OnRosterEnd() = 0;
    // The server confirmed the roster change with this id ("add_", "rem_" or "rnm_" ...).
    virtual void OnRosterChangeConfirmed(StrView8 id) = 0;
    // Every child of the stream element, once it has ended, as a tree (after the events above
    // that it gave); a stanza too large to keep is left out.
    virtual void OnStanza(const XmppNode& stanza) { (void)stanza; }
    // A message, presence or iq of the stream ended (kept or not): stream management counts it.
    virtual void OnStanzaCounted() {}
};

}  // namespace quillo::xmpp
