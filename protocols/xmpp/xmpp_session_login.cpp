// The login sequence of XmppSession, driven by the stream reader's events: the stream header,
// STARTTLS, the legacy login or SASL with the resource binding, and what follows the sign-in.
// Every event is taken only in the phase that expects it, so a server cannot skip a step (an
// early "login accepted", a SASL success before the proof).
#include <openssl/crypto.h>

#include <string>

#include "core/crypto/sha1.h"
#include "core/model/message_record.h"
#include "core/session/disconnection_status.h"
#include "core/session/event_codes.h"
#include "protocols/xmpp/xmpp_login_notices.h"
#include "protocols/xmpp/xmpp_session.h"
#include "protocols/xmpp/xmpp_text.h"
#include "protocols/xmpp/xmpp_wire.h"

namespace quillo::xmpp {

void XmppSession::OpenStream() {
    out_.Put(wire::kStreamHeader, {Domain()});
    Flush();
}

void XmppSession::FailLogin(int32_t status, StrView8 text) {
    if (phase_ == LoginPhase::kFailed) return;
    phase_ = LoginPhase::kFailed;
    if (resuming_) {
        resuming_ = false;
        ReportUnacknowledged();
        sm_.Stop();
    }
    sasl_.reset();
    if (!text.IsEmpty()) {
        MessageRecord why(service());
        why.code = ImEvent::ServiceText;
        why.icon = notice::kIcon;
        why.SetText(text);
        host().Notify(why);
    }
    SetDisconnectionStatus(status);
}

void XmppSession::OnRecord(Record& record) {
    // Presence, messages and roster items belong to a signed-in stream.
    if (!IsSignedIn()) return;
    // A delayed message comes with the time it was sent.
    if (MessageRecord* message = record.As<MessageRecord>(); message && message->time.year == 0)
        message->SetNow(clock_);
    host().Notify(record);
}

void XmppSession::OnStreamHeader() {
    if (phase_ != LoginPhase::kConnecting) return;
    // An old server's header carries no version, and no features follow it.
    if (reader_ && reader_->FeaturesFollow())
        phase_ = LoginPhase::kFeatures;
    else if (!RefuseUnencrypted())
        StartLegacyLogin();
}

bool XmppSession::RefuseUnencrypted() {
    if (encrypted_ || options_.allow_unencrypted) return false;
    FailLogin(kDisconnectFailed, notice::kNoEncryption);
    return true;
}

void XmppSession::OnStreamFeatures(const XmppFeatures& features) {
    if (phase_ == LoginPhase::kFeatures)
        ChooseLogin(features);
    else if (phase_ == LoginPhase::kRestarted)
        BindResource(features);
}

void XmppSession::ChooseLogin(const XmppFeatures& features) {
    if (!encrypted_ && features.starttls) {
        out_.Put(wire::kStartTls);
        Flush();
        phase_ = LoginPhase::kTlsRequested;
        return;
    }
    // Whatever mechanisms it offers: a SCRAM proof or a digest in clear can be attacked offline.
    if (RefuseUnencrypted()) return;
    // A server that offers a login bound to the TLS session gets nothing weaker.
    const bool plus_offered = encrypted_ && (features.mechanisms & kMechanismsPlus) != 0;
    if (encrypted_ && features.iq_auth && !plus_offered) {
        StartLegacyLogin();
        return;
    }
    StrBuf8<ScramClient::kMaxBindingData> binding_data;
    const StrView8 binding_type = encrypted_ ? FindBinding(features, binding_data) : StrView8();
    const bool can_bind = !binding_type.IsEmpty();
    if (const uint32_t mechanism =
            SaslExchange::Choose(features.mechanisms, encrypted_, can_bind)) {
        ScramBinding binding;
        if ((mechanism & kMechanismsPlus) != 0)
            binding = {binding_type, binding_data};
        else
            binding.supported = can_bind;
        StartSasl(mechanism, binding);
        return;
    }
    if (plus_offered) {
        FailLogin(kDisconnectFailed, notice::kNoChannelBinding);
        return;
    }
    // Unencrypted, the legacy login goes on only if the server offers the digest.
    if (features.iq_auth) {
        StartLegacyLogin();
        return;
    }
    FailLogin(kDisconnectLoginRefused, encrypted_ ? notice::kNoLoginMethod : notice::kNoEncryption);
}

// --- STARTTLS ------------------------------------------------------------------------------

void XmppSession::OnTlsProceed() {
    // The reader has stopped either way; a <proceed/> that nobody asked for ends the login.
    if (phase_ != LoginPhase::kTlsRequested || !link_) {
        FailLogin(kDisconnectFailed);
        return;
    }
    if (!link_->StartTls()) {
        FailLogin(kDisconnectFailed, notice::kTlsFailed);
        return;
    }
    phase_ = LoginPhase::kTlsHandshake;
}

void XmppSession::OnTlsFailure() {
    if (phase_ == LoginPhase::kTlsRequested) FailLogin(kDisconnectFailed, notice::kTlsRefused);
}

// --- legacy login (jabber:iq:auth) ---------------------------------------------------------

void XmppSession::StartLegacyLogin() {
    out_.Put(wire::kPreLoginQuery, {UserPart()});
    Flush();
    phase_ = LoginPhase::kLegacyPreLogin;
}

void XmppSession::OnLoginFieldsOffered(uint32_t offered) {
    if (phase_ != LoginPhase::kLegacyPreLogin) return;
    const bool digest = (offered & kOfferDigest) != 0;
    if (!digest && !encrypted_) {
        FailLogin(kDisconnectLoginRefused, notice::kNoEncryption);
        return;
    }
    out_.Put(wire::kLoginStart, {Domain(), UserPart()});
    if (digest) {
        // The whole stream id and password are hashed, whatever their lengths.
        std::string joined(reader_ ? reader_->StreamId().Sv() : std::string_view());
        joined.append(account().password.Sv());
        const std::string hex = Sha1Hex(joined);
        OPENSSL_cleanse(joined.data(), joined.size());
        out_.Put(wire::kLoginDigest, {hex});
    } else if ((offered & kOfferPassword) != 0) {
        out_.Put(wire::kLoginPassword, {account().password});
    }
    out_.Put(wire::kLoginEnd, {wire::kResource});
    FlushCredential();
    phase_ = LoginPhase::kLegacyLogin;
}

void XmppSession::OnLoginAccepted() {
    if (phase_ == LoginPhase::kLegacyLogin) CompleteSignIn();
}

void XmppSession::OnLoginRefused() {
    if (phase_ == LoginPhase::kLegacyLogin) FailLogin(kDisconnectLoginRefused);
}

// --- SASL ----------------------------------------------------------------------------------

StrView8 XmppSession::FindBinding(const XmppFeatures& features, EditStr8& data) {
    struct Candidate {
        uint32_t bit;
        StrView8 type;
    };
    // tls-exporter first: the link gives it only on TLS 1.3, where it is defined.
    static constexpr Candidate kCandidates[] = {{kBindingExporter, "tls-exporter"},
                                                {kBindingEndPoint, "tls-server-end-point"}};
    for (const Candidate& c : kCandidates) {
        if (features.binding_types_listed && (features.binding_types & c.bit) == 0) continue;
        if (link_ && link_->ChannelBinding(c.type, data)) return c.type;
    }
    data.Zero();
    return {};
}

void XmppSession::StartSasl(uint32_t mechanism, ScramBinding binding) {
    sasl_ = std::make_unique<SaslExchange>();
    if (!sasl_->Begin(mechanism, UserPart(), account().password, binding)) {
        FailLogin(kDisconnectFailed);
        return;
    }
    out_.Put(wire::kSaslAuth, {sasl_->MechanismName(), sasl_->Output()});
    FlushCredential();
    phase_ = LoginPhase::kSasl;
}

void XmppSession::OnSaslChallenge(StrView8 data) {
    if (phase_ != LoginPhase::kSasl || !sasl_) return;
    switch (sasl_->OnChallenge(data, account().password)) {
        case SaslExchange::Result::kContinue:
            out_.Put(wire::kSaslResponse, {sasl_->Output()});
            FlushCredential();
            break;
        case SaslExchange::Result::kServerNotVerified:
            FailLogin(kDisconnectLoginRefused, notice::kServerNotVerified);
            break;
        default:
            FailLogin(kDisconnectLoginRefused, notice::kBadChallenge);
            break;
    }
}

void XmppSession::OnSaslSuccess(StrView8 data) {
    // The reader has stopped either way: a success out of turn ends the login too.
    if (phase_ != LoginPhase::kSasl || !sasl_) {
        FailLogin(kDisconnectLoginRefused, notice::kServerNotVerified);
        return;
    }
    if (sasl_->OnSuccess(data) != SaslExchange::Result::kDone) {
        FailLogin(kDisconnectLoginRefused, notice::kServerNotVerified);
        return;
    }
    sasl_.reset();
    phase_ = LoginPhase::kRestarted;
    OpenStream();
}

void XmppSession::OnSaslFailure() {
    if (phase_ == LoginPhase::kSasl) FailLogin(kDisconnectLoginRefused);
}

// --- resource binding and session ----------------------------------------------------------

void XmppSession::BindResource(const XmppFeatures& features) {
    if (resuming_) {
        if (!features.stream_management) {
            ResumeFailed();
            return;
        }
        StrBuf8<16> h;
        h.SetDecimal(sm_.Received());
        out_.Put(wire::kSmResume, {h, sm_.Id()});
        Flush();
        phase_ = LoginPhase::kResuming;
        return;
    }
    if (!features.bind) {
        FailLogin(kDisconnectFailed);
        return;
    }
    session_offered_ = features.session;
    sm_offered_ = features.stream_management;
    out_.Put(wire::kBind, {wire::kResource});
    Flush();
    phase_ = LoginPhase::kBinding;
}

void XmppSession::OnBindResult(bool bound) {
    if (phase_ != LoginPhase::kBinding) return;
    if (!bound) {
        FailLogin(kDisconnectFailed);
        return;
    }
    bound_ = true;
    if (session_offered_) {
        out_.Put(wire::kSessionRequest);
        Flush();
        phase_ = LoginPhase::kSessionRequest;
    } else {
        CompleteSignIn();
    }
}

void XmppSession::OnSessionResult(bool established) {
    if (phase_ != LoginPhase::kSessionRequest) return;
    if (established)
        CompleteSignIn();
    else
        FailLogin(kDisconnectFailed);
}

// --- signed in -----------------------------------------------------------------------------

void XmppSession::CompleteSignIn() {
    phase_ = LoginPhase::kSignedIn;
    // Counting starts with the request; the answer comes in its own time.
    if (sm_offered_) {
        out_.Put(wire::kSmEnable);
        Flush();
        sm_.Begin();
    }
    ContactRecord self(service());
    AssignUtf8Cut(self.id, account().login);
    self.code = ImEvent::SignedIn;
    host().Notify(self);
    out_.Put(wire::kRosterRequest);
    SendStanza();
    ReportReadyToSend();
}

void XmppSession::OnRosterEnd() {
    if (!IsSignedIn()) return;
    if (link_) link_->EndLoginExchange();
    if (!account().status_text.IsEmpty())
        SetStatusWithText(account().status, account().status_text);
    else
        SetStatus(account().status);
    // Messages of the account's other devices; an old server has no such thing.
    if (bound_) {
        out_.Put(wire::kEnableCarbons);
        SendStanza();
    }
}

}  // namespace quillo::xmpp
