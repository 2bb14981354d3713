// The client's half of one SASL exchange over XMPP (RFC 6120, section 6): SCRAM-SHA-1, or PLAIN
// where the stream is encrypted. What goes in and out is the base64 text of the <auth>,
// <challenge>, <response> and <success> elements.
//
// SCRAM-SHA-1 ends only when the server has proved that it knows the password too: its
// signature comes in the success element or in a last challenge (answered with an empty
// response); a success without it, or with a wrong one, fails the exchange.
#pragma once

#include <cstdint>
#include <optional>

#include "core/text/str.h"
#include "protocols/xmpp/scram_sha1.h"

namespace quillo::xmpp {

class SaslExchange {
  public:
    enum class Result {
        kContinue,           // send Output() as the response
        kDone,               // the login is complete
        kMalformed,          // the server's data does not fit the mechanism
        kServerNotVerified,  // SCRAM: the server did not prove that it knows the password
    };

    // The mechanism to use among the offered XmppMechanism bits: SCRAM-SHA-1 whenever offered,
    // PLAIN only on an encrypted stream; 0 when none of them may be used.
    static uint32_t Choose(uint32_t offered, bool encrypted);

    SaslExchange() = default;
    ~SaslExchange();
    SaslExchange(const SaslExchange&) = delete;
    SaslExchange& operator=(const SaslExchange&) = delete;

    // Begins the exchange with its initial response in Output(). False when it cannot begin (an
    // unknown mechanism, no random nonce, a user name too long).
    bool Begin(uint32_t mechanism, StrView8 user, StrView8 password);
    // For tests: SCRAM-SHA-1 with a given client nonce.
    bool BeginScram(StrView8 user, StrView8 client_nonce);
    // "SCRAM-SHA-1" or "PLAIN".
    StrView8 MechanismName() const;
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

    uint32_t mechanism_ = 0;
    Step step_ = Step::kIdle;
    std::optional<ScramSha1Client> scram_;
    // The longest is SCRAM's final message in base64.
    StrBuf8<(ScramSha1Client::kClientFinalCapacity + 2) / 3 * 4> output_;
};

}  // namespace quillo::xmpp
