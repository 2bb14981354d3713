#include "protocols/xmpp/sasl_exchange.h"

#include <openssl/crypto.h>

#include "core/text/base64.h"
#include "protocols/xmpp/xmpp_features.h"

namespace quillo::xmpp {

uint32_t SaslExchange::Choose(uint32_t offered, bool encrypted) {
    if ((offered & kMechanismScramSha1) != 0) return kMechanismScramSha1;
    if ((offered & kMechanismPlain) != 0 && encrypted) return kMechanismPlain;
    return 0;
}

SaslExchange::~SaslExchange() {
    OPENSSL_cleanse(output_.MutableData(), static_cast<size_t>(output_.Capacity()));
}

bool SaslExchange::Begin(uint32_t mechanism, StrView8 user, StrView8 password) {
    if (mechanism == kMechanismScramSha1) {
        StrBuf8<ScramSha1Client::kMaxNonce> nonce;
        return ScramSha1Client::MakeNonce(nonce) && BeginScram(user, nonce);
    }
    if (mechanism != kMechanismPlain) return false;
    // No authorisation identity, then the user and the password, each behind a zero byte. An
    // account's login and password fit with room to spare.
    StrBuf8<512> message;
    const bool fits = message.AppendChar('\0') && message.Append(user) &&
                      message.AppendChar('\0') && message.Append(password);
    const bool ready = fits && SetOutput(message);
    OPENSSL_cleanse(message.MutableData(), static_cast<size_t>(message.Capacity()));
    if (!ready) return false;
    mechanism_ = kMechanismPlain;
    step_ = Step::kFirstSent;
    return true;
}

bool SaslExchange::BeginScram(StrView8 user, StrView8 client_nonce) {
    scram_.emplace(user, client_nonce);
    if (!scram_->Valid() || !SetOutput(scram_->ClientFirst())) return false;
    mechanism_ = kMechanismScramSha1;
    step_ = Step::kFirstSent;
    return true;
}

StrView8 SaslExchange::MechanismName() const {
    return mechanism_ == kMechanismScramSha1 ? StrView8("SCRAM-SHA-1") : StrView8("PLAIN");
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
    if (mechanism_ != kMechanismScramSha1 || !scram_) return Result::kMalformed;
    StrBuf8<ScramSha1Client::kMaxServerMessage> message;
    if (!Decode(data, message)) return Result::kMalformed;
    switch (step_) {
        case Step::kFirstSent:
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
    if (mechanism_ != kMechanismScramSha1 || !scram_) return Result::kMalformed;
    StrBuf8<ScramSha1Client::kMaxServerMessage> message;
    if (!Decode(data, message)) return Result::kMalformed;
    if (step_ == Step::kServerVerified && message.IsEmpty()) return Result::kDone;
    if (step_ != Step::kFinalSent && step_ != Step::kServerVerified)
        return Result::kServerNotVerified;
    return scram_->VerifyServerFinal(message) ? Result::kDone : Result::kServerNotVerified;
}

}  // namespace quillo::xmpp
