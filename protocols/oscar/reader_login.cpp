// CAIMReader: the sign-on, from the authorisation server's hello to the ready state.
#include "core/model/protocol_id.h"
#include "core/session/disconnection_status.h"
#include "core/session/event_codes.h"
#include "protocols/oscar/caim_reader.h"
#include "protocols/oscar/caim_writer.h"
#include "protocols/oscar/login_reply.h"
#include "protocols/oscar/oscar_session.h"

namespace quillo::oscar {
namespace {

// An AOL password longer than this is tried again with its first characters only.
constexpr int32_t kAolShortPasswordLength = 8;
constexpr uint16_t kFamilyServerList = 0x13;

}  // namespace

void CAIMReader::OnHello() {
    if (phase_ == SignOnStep::kMainHello) {
        phase_ = SignOnStep::kFamilies;
        writer().SendCookie();
        return;
    }
    const AccountRecord& account = session_.account_record();
    if (session_.service() == kIcq) {
        writer().SendIcqLogin(account.login, account.password);
        phase_ = SignOnStep::kLoginReply;
    } else {
        writer().SendAolKeyRequest(account.login);
        phase_ = SignOnStep::kLoginKey;
    }
}

void CAIMReader::OnSignOff(const ByteReader& body) {
    // ICQ's login reply comes on channel 4, from the authorisation server.
    if (session_.service() == kIcq && phase_ <= SignOnStep::kMainHello) {
        HandleLoginReply(body, 0);
        return;
    }
    session_.SetDisconnectionStatus(kDisconnectFailed);
}

void CAIMReader::OnAolLoginReply(const ByteReader& body) {
    HandleLoginReply(body, kSnacHeaderSize);
}

void CAIMReader::HandleLoginReply(const ByteReader& body, size_t start) {
    LoginReply reply = ParseLoginReply(body, start);
    switch (reply.result) {
        case LoginReply::Result::kOk:
            // A server that keeps sending the sign-in elsewhere is not followed for ever.
            if (!redirects_.Take()) {
                RaiseContact(ImEvent::RedirectLimit);
                EndSignOn(kDisconnectFailed);
                return;
            }
            phase_ = SignOnStep::kMainHello;
            writer().SetCookie(std::move(reply.cookie));
            session_.Redirect(reply.host, reply.port);
            return;
        case LoginReply::Result::kNoAddress:
            if (session_.service() == kAol &&
                session_.account_record().password.Length() > kAolShortPasswordLength) {
                phase_ = SignOnStep::kFailed;
                session_.SetRelogPending();
                return;
            }
            EndSignOn(kDisconnectLoginRefused);
            return;
        case LoginReply::Result::kBadAddress:
            // Accepted, but with a main-server address nobody can connect to.
            RaiseContact(ImEvent::RedirectUnusable);
            EndSignOn(kDisconnectFailed);
            return;
        case LoginReply::Result::kNoLogin:
        case LoginReply::Result::kNoCookie:
            EndSignOn(kDisconnectLoginRefused);
            return;
    }
}

void CAIMReader::OnAolLoginKey(const ByteReader& body) {
    const uint16_t length = body.U16Be(10).value_or(0);
    const StrView8 key = CopyBytes(body, 12, length);
    const AccountRecord& account = session_.account_record();
    writer().SendAolLogin(account.login, account.password, key);
    phase_ = SignOnStep::kLoginReply;
}

void CAIMReader::OnFamilies(const ByteReader& body) {
    // A server that names its families without the server-side list (0x13) never sends a list:
    // its sign-on ends with the rates.
    bool named_any = false;
    bool names_list = false;
    for (size_t at = kSnacHeaderSize; body.Has(at, 2); at += 2) {
        named_any = true;
        names_list |= body.U16Be(at) == kFamilyServerList;
    }
    without_server_list_ = named_any && !names_list;
    writer().SendFamilyVersions();
    phase_ = SignOnStep::kVersions;
}

// The rates are asked for as soon as the server has answered the versions. Many servers send no
// message of the day, so the sign-on never waits for one.
void CAIMReader::OnVersions(const ByteReader&) { RequestRates(); }

// A message of the day is only read; one that comes before the versions reply (a server that
// skips that reply) starts the rate exchange in its place.
void CAIMReader::OnServerMessage(const ByteReader&) { RequestRates(); }

void CAIMReader::RequestRates() {
    if (phase_ != SignOnStep::kFamilies && phase_ != SignOnStep::kVersions) return;
    writer().SendRateRequest();
    phase_ = SignOnStep::kRates;
}

void CAIMReader::OnClientCheck(const ByteReader&) { writer().SendClientCheckAnswer(); }

void CAIMReader::OnRateInformation(const ByteReader&) {
    // Rate information that comes again (a rate change) asks for nothing more.
    if (ready()) return;
    writer().SendLoginCompletion();
    phase_ = SignOnStep::kContactList;
    session_.OnReady();
    if (without_server_list_) FinishSignOn();
}

void CAIMReader::FinishSignOn() {
    CAIMWriter& w = writer();
    w.SendCapabilities();
    w.SendMessageParameters();
    session_.AnnounceSignOnStatus();
    w.SendClientReady();
    phase_ = SignOnStep::kDone;
    // Signed in only now: everything the user does from here on can go to the server.
    RaiseContact(ImEvent::SignedIn);
    w.SendActivateList();
    w.SendOfflineRequest(session_.OwnNumber());
    w.SendIdleTime();
    session_.OnSignedOn();
}

void CAIMReader::OnSignOnDeadline() {
    if (phase_ == SignOnStep::kDone || phase_ == SignOnStep::kFailed) return;
    ResetContact(contact_);
    notice_ = NoticeRecord(&contact_);
    notice_.code = ImEvent::SignOnStepMissing;
    notice_.text.Assign("OSCAR sign-on: no ");
    notice_.text.Append(SignOnStepName(phase_));
    notice_.text.Append(" from the server");
    phase_ = SignOnStep::kFailed;
    session_.Raise(notice_);
    OnClosed(kClosedOnError);
}

}  // namespace quillo::oscar
