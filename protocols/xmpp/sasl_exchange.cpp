/*
 * Chooses a login mechanism and carries it from the initial response to success, translating
 * between the base64 text of the stream and the raw messages that ScramClient reads and writes.
 * Begin fills output_ and sets step_ to kFirstSent; OnChallenge then moves step_ on only when the
 * server's message has passed, and OnSuccess judges the end by the step reached. PLAIN needs no
 * ScramClient and goes straight from Begin to OnSuccess.
 */
#include "protocols/xmpp/sasl_exchange.h"

#include <openssl/crypto.h>

#include <iterator>

#include "core/text/base64.h"
#include "protocols/xmpp/xmpp_features.h"

namespace quillo::xmpp {
namespace {

struct Mechanism {
    uint32_t bit;
    StrView8 name;
};

// Strongest first.
constexpr Mechanism kMechanisms[] = {
    {kMechanismScramSha256Plus, "SCRAM-SHA-256-PLUS"},
    {kMechanismScramSha1Plus, "SCRAM-SHA-1-PLUS"},
    {kMechanismScramSha256, "SCRAM-SHA-256"},
    {kMechanismScramSha1, "SCRAM-SHA-1"},
    {kMechanismPlain, "PLAIN"},
};

// Anything without a SHA-256 bit comes out as SHA-1, so the caller must have ruled out PLAIN and
// unknown bits first, as BeginScram does.
ScramHash HashOf(uint32_t mechanism) {
    return (mechanism & (kMechanismScramSha256 | kMechanismScramSha256Plus)) != 0
               ? ScramHash::kSha256
               : ScramHash::kSha1;
}

}  // namespace

uint32_t SaslExchange::Choose(uint32_t offered, bool encrypted, bool can_bind) {
    // Must come before the loop, which merely passes over -PLUS rows it cannot use: with
    // SCRAM-SHA-256-PLUS and SCRAM-SHA-256 offered on an encrypted stream without binding data, it
    // would settle on SCRAM-SHA-256.
    if (encrypted && (offered & kMechanismsPlus) != 0 && !can_bind) return 0;
    for (const Mechanism& m : kMechanisms) {
        if ((offered & m.bit) == 0) continue;
        if ((m.bit & kMechanismsPlus) != 0 && !(encrypted && can_bind)) continue;
        if (m.bit == kMechanismPlain && !encrypted) continue;
        return m.bit;
    }
    return 0;
}

StrView8 SaslExchange::NameOf(uint32_t mechanism) {
    for (const Mechanism& m : kMechanisms)
        if (m.bit == mechanism) return m.name;
    return {};
}

uint32_t SaslExchange::MechanismOf(StrView8 name) {
    for (const Mechanism& m : kMechanisms)
        if (m.name == name) return m.bit;
    return 0;
}

SaslExchange::~SaslExchange() {
    // PLAIN's output is the password in base64. The whole capacity is wiped, not just the current
    // length.
    OPENSSL_cleanse(output_.MutableData(), static_cast<size_t>(output_.Capacity()));
}

bool SaslExchange::Begin(uint32_t mechanism, StrView8 user, StrView8 password,
                         ScramBinding binding) {
    if (mechanism != kMechanismPlain) {
        StrBuf8<ScramClient::kMaxNonce> nonce;
        return ScramClient::MakeNonce(nonce) && BeginScram(mechanism, user, nonce, binding);
    }
    // No authorisation identity, then the user and the password, each behind a zero byte. An
    // account's login and password fit with room to spare.
    StrBuf8<512> message;
    // User "ab" and password "c" give the five bytes 0, 'a', 'b', 0, 'c'.
    const bool fits = message.AppendChar('\0') && message.Append(user) &&
                      message.AppendChar('\0') && message.Append(password);
    // The result is held back so that the password's copy in message is wiped on failure too.
    const bool ready = fits && SetOutput(message);
    OPENSSL_cleanse(message.MutableData(), static_cast<size_t>(message.Capacity()));
    if (!ready) return false;
    mechanism_ = kMechanismPlain;
    step_ = Step::kFirstSent;
    return true;
}

bool SaslExchange::BeginScram(uint32_t mechanism, StrView8 user, StrView8 client_nonce,
                              ScramBinding binding) {
    // NameOf matches one exact bit, so two bits set together are refused like an unknown one.
    if (NameOf(mechanism).IsEmpty() || mechanism == kMechanismPlain) return false;
    // A -PLUS mechanism names its binding; the others never carry one.
    const bool plus = (mechanism & kMechanismsPlus) != 0;
    // Equal in both wrong cases: a -PLUS mechanism without a type, and another mechanism with one.
    if (plus == binding.type.IsEmpty()) return false;
    scram_.emplace(HashOf(mechanism), user, client_nonce, binding);
    if (!scram_->Valid() || !SetOutput(scram_->ClientFirst())) return false;
    mechanism_ = mechanism;
    step_ = Step::kFirstSent;
    return true;
}

bool SaslExchange::SetOutput(StrView8 message) {
    output_.Zero();
    return AppendBase64(message, output_);
}

bool SaslExchange::Decode(StrView8 data, EditStr8& out) {
    if (data == "=") {
        out.Zero();
        return true;
    }
    return DecodeBase64(data, out);
}

SaslExchange::Result SaslExchange::OnChallenge(StrView8 data, StrView8 password) {
    // PLAIN says everything in its initial response; only SCRAM has challenges.
    if (!IsScram() || !scram_) return Result::kMalformed;
    StrBuf8<ScramClient::kMaxServerMessage> message;
    if (!Decode(data, message)) return Result::kMalformed;
    switch (step_) {
        case Step::kFirstSent:
            // ClientFinal has the proof only after TakeServerFirst has returned true, so the two
            // operands cannot be swapped.
            if (!scram_->TakeServerFirst(message, password) || !SetOutput(scram_->ClientFinal()))
                return Result::kMalformed;
            step_ = Step::kFinalSent;
            return Result::kContinue;
        case Step::kFinalSent:
            // The server's signature as a challenge of its own; the answer is empty.
            if (!scram_->VerifyServerFinal(message)) return Result::kServerNotVerified;
            output_.Zero();
            step_ = Step::kServerVerified;
            return Result::kContinue;
        default:
            return Result::kMalformed;
    }
}

SaslExchange::Result SaslExchange::OnSuccess(StrView8 data) {
    if (mechanism_ == kMechanismPlain)
        return step_ == Step::kFirstSent ? Result::kDone : Result::kMalformed;
    if (!IsScram() || !scram_) return Result::kMalformed;
    StrBuf8<ScramClient::kMaxServerMessage> message;
    if (!Decode(data, message)) return Result::kMalformed;
    // Data that arrives after the signature was already verified is not ignored: it falls through
    // and must verify again.
    if (step_ == Step::kServerVerified && message.IsEmpty()) return Result::kDone;
    // A success straight after the first message would skip the server's proof.
    if (step_ != Step::kFinalSent && step_ != Step::kServerVerified)
        return Result::kServerNotVerified;
    return scram_->VerifyServerFinal(message) ? Result::kDone : Result::kServerNotVerified;
}

}  // namespace quillo::xmpp
