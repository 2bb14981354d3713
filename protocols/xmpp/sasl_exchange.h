// The client's half of one SASL exchange over XMPP (RFC 6120, section 6): SCRAM-SHA-256 or
// SCRAM-SHA-1, each also as its -PLUS variant bound to the TLS session, or PLAIN where the
// stream is encrypted. What goes in and out is the base64 text of the <auth>, <challenge>,
// <response> and <success> elements.
//
// SCRAM ends only when the server has proved that it knows the password too: its signature
// comes in the success element or in a last challenge (answered with an empty response); a
// success without it, or with a wrong one, fails the exchange.
#pragma once

#include <cstdint>
#include <optional>

#include "core/text/str.h"
#include "protocols/xmpp/scram_client.h"
#include "protocols/xmpp/xmpp_features.h"

namespace quillo::xmpp {

class SaslExchange {
  public:
    enum class Result {
        kContinue,           // send Output() as the response
        kDone,               // the login is complete
        kMalformed,          // the server's data does not fit the mechanism
        kServerNotVerified,  // SCRAM: the server did not prove that it knows the password
    };

    // The mechanism to use among the offered XmppMechanism bits, strongest first: the -PLUS
    // variants when can_bind (the stream is encrypted and has binding data), then SCRAM-SHA-256,
    // SCRAM-SHA-1, and PLAIN only on an encrypted stream. A -PLUS mechanism offered on an
    // encrypted stream that cannot be bound gives 0: taking a weaker one is what a relay that
    // reads the stream would want. 0 also when none of them may be used.
    static uint32_t Choose(uint32_t offered, bool encrypted, bool can_bind);

    SaslExchange() = default;
    ~SaslExchange();
    SaslExchange(const SaslExchange&) = delete;
    SaslExchange& operator=(const SaslExchange&) = delete;

    // Begins the exchange with its initial response in Output(). A -PLUS mechanism needs the
    // binding; for the others a binding with an empty type and supported set says that the
    // client could have bound ("y"). False when it cannot begin (an unknown mechanism, no random
    // nonce, a user name too long, a -PLUS without binding data).
    bool Begin(uint32_t mechanism, StrView8 user, StrView8 password, ScramBinding binding = {});
    // For tests: a SCRAM mechanism with a given client nonce.
    bool BeginScram(uint32_t mechanism, StrView8 user, StrView8 client_nonce,
                    ScramBinding binding = {});
    // "SCRAM-SHA-256-PLUS", "SCRAM-SHA-256", "SCRAM-SHA-1-PLUS", "SCRAM-SHA-1" or "PLAIN".
    StrView8 MechanismName() const { return NameOf(mechanism_); }
    static StrView8 NameOf(uint32_t mechanism);
    // The XmppMechanism bit of a name; 0 for an unknown one.
    static uint32_t MechanismOf(StrView8 name);
    // The initial response, or the response to the last challenge (possibly empty).
    StrView8 Output() const { return output_; }

    Result OnChallenge(StrView8 data, StrView8 password);
    // The success element's additional data (empty when it carries none).
    Result OnSuccess(StrView8 data);

  private:
    enum class Step { kIdle, kFirstSent, kFinalSent, kServerVerified };

    // Decodes the server's data; "=" stands for none.
    static bool Decode(StrView8 data, EditStr8& out);
    bool SetOutput(StrView8 message);
    bool IsScram() const { return mechanism_ != 0 && mechanism_ != kMechanismPlain; }
    uint32_t mechanism_ = 0;
    Step step_ = Step::kIdle;
    std::optional<ScramClient> scram_;
    // The longest is SCRAM's final message in base64.
    StrBuf8<(ScramClient::kClientFinalCapacity + 2) / 3 * 4> output_;
};

}  // namespace quillo::xmpp
