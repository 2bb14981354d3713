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

}  // namespace

void CAIMReader::OnHello() {
    const AccountRecord& account = session_.account_record();
    if (!first_hello_seen_) {
        first_hello_seen_ = true;
        if (session_.service() == kIcq) {
            writer().SendIcqLogin(account.login, account.password);
        } else {
            writer().SendAolKeyRequest(account.login);
        }
        return;
    }
    main_hello_seen_ = true;
    RaiseContact(kEventSignedIn);
    writer().SendCookie();
}

void CAIMReader::OnSignOff(const ByteReader& body) {
    if (session_.service() == kIcq && !main_hello_seen_) {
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
    redirect_done_ = true;
    switch (reply.result) {
        case LoginReply::Result::kOk:
            // A server that keeps sending the sign-in elsewhere is not followed for ever.
            if (!redirects_.Take()) {
                RaiseContact(kEventRedirectLimit);
                session_.SetDisconnectionStatus(kDisconnectFailed);
                return;
            }
            writer().SetCookie(std::move(reply.cookie));
            session_.Redirect(reply.host, reply.port);
            return;
        case LoginReply::Result::kNoAddress:
            if (session_.service() == kAol &&
                session_.account_record().password.Length() > kAolShortPasswordLength) {
                session_.SetRelogPending();
                return;
            }
            session_.SetDisconnectionStatus(kDisconnectLoginRefused);
            return;
        case LoginReply::Result::kBadAddress:
            // Accepted, but with a main-server address nobody can connect to.
            RaiseContact(kEventRedirectUnusable);
            session_.SetDisconnectionStatus(kDisconnectFailed);
            return;
        case LoginReply::Result::kNoLogin:
        case LoginReply::Result::kNoCookie:
            session_.SetDisconnectionStatus(kDisconnectLoginRefused);
            return;
    }
}

void CAIMReader::OnAolLoginKey(const ByteReader& body) {
    const uint16_t length = body.U16Be(10).value_or(0);
    const StrView8 key = CopyBytes(body, 12, length);
    const AccountRecord& account = session_.account_record();
    writer().SendAolLogin(account.login, account.password, key);
}

void CAIMReader::OnFamilies(const ByteReader&) { writer().SendFamilyVersions(); }

void CAIMReader::OnRateChange(const ByteReader&) { writer().SendRateRequest(); }

void CAIMReader::OnClientCheck(const ByteReader&) { writer().SendClientCheckAnswer(); }

void CAIMReader::OnRateInformation(const ByteReader&) {
    writer().SendLoginCompletion();
    ready_ = true;
    session_.OnReady();
}

void CAIMReader::FinishSignOn() {
    CAIMWriter& w = writer();
    w.SendCapabilities();
    w.SendMessageParameters();
    session_.AnnounceSignOnStatus();
    w.SendClientReady();
    w.SendActivateList();
    w.SendOfflineRequest(session_.OwnNumber());
    w.SendIdleTime();
}

}  // namespace quillo::oscar
