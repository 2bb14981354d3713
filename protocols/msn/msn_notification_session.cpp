#include "protocols/msn/msn_notification_session.h"

#include "core/model/protocol_id.h"
#include "core/session/disconnection_status.h"
#include "core/session/event_codes.h"
#include "core/text/utf8.h"
#include "protocols/msn/msn_challenge.h"
#include "protocols/msn/msn_dispatch_connection.h"
#include "protocols/msn/msn_protocol.h"
#include "protocols/msn/msn_session.h"
#include "protocols/msn/msn_text.h"

namespace quillo::msn {
namespace {

using Phase = MsnNotificationPhase;
using Input = MsnNotificationInput;

constexpr int32_t kStatusTextCapacity = 255;
static_assert(kNotificationInputCount <= 32, "one bit of misplaced_logged_ per input");

// The text between the first <PSM> and the first </PSM> after it; empty when there is none.
StrView8 PersonalMessageOf(StrView8 payload) {
    constexpr StrView8 kOpen = "<PSM>";
    const int32_t open = payload.Find(kOpen);
    if (open < 0) return StrView8();
    const int32_t start = open + kOpen.Length();
    const int32_t close = payload.Find("</PSM>");
    if (close < start + 1) return StrView8();
    return payload.Mid(start, close - start);
}

}  // namespace

MsnNotificationSession::MsnNotificationSession(MsnSession& session, MsnDispatchConnection* dispatch)
    : session_(session),
      dispatch_(dispatch),
      wire_(session.Network(), *this, kNotificationPayloadKeep, kNotificationLineCapacity),
      lists_(*this),
      passport_(session.Network().NewPassport(*this, session.Account().login,
                                              session.Account().password)) {}

MsnNotificationSession::~MsnNotificationSession() = default;

void MsnNotificationSession::Start(StrView8 host, int32_t port) {
    host_ = host;
    port_ = port;
    phase_ = Phase::kConnecting;
    misplaced_logged_ = 0;
    signed_in_elsewhere_ = false;
    wire_.Open(host_, port_);
}

bool MsnNotificationSession::TakesNow(MsnNotificationInput input) {
    const MsnInputFit fit = FitOf(input, phase_);
    if (fit == MsnInputFit::kTaken) return true;
    if (input == Input::kUnknown) return false;
    StrBuf8<100> text;
    text.Append(InputName(input));
    text.Append(" out of turn (");
    text.Append(PhaseName(phase_));
    text.AppendChar(')');
    if (fit == MsnInputFit::kEndsLogin) {
        FailStream(text);
        return false;
    }
    const uint32_t bit = 1U << static_cast<uint32_t>(input);
    if ((misplaced_logged_ & bit) != 0) return false;
    misplaced_logged_ |= bit;
    StrBuf8<120> line;
    line.Append("MSN: ");
    line.Append(text);
    line.Append(", ignored");
    session_.Log(line);
    return false;
}

bool MsnNotificationSession::PassesGate(StrView8 word) const {
    if (IsAuthenticated(phase_)) return true;
    if (!IsTalking(phase_)) return false;
    return word.Equals("VER") || word.Equals("CVR") || word.Equals("USR") || word.Equals("XFR");
}

void MsnNotificationSession::SayGoodbye(std::chrono::steady_clock::time_point deadline) {
    if (!IsTalking(phase_)) return;
    phase_ = Phase::kSigningOut;
    wire_.WriteLast("OUT\r\n", deadline);
}

int32_t MsnNotificationSession::Send(StrView8 word, StrView8 parameters, LineEnd end) {
    if (!PassesGate(word)) return -1;
    return wire_.Send(word, true, parameters, end);
}

int32_t MsnNotificationSession::SendListCommand(StrView8 word, StrView8 parameters) {
    return Send(word, parameters);
}

void MsnNotificationSession::PostContact(ContactRecord& contact, ImEvent code) {
    session_.Post(contact, code);
}

void MsnNotificationSession::OnListCut(ListCutReport::Cut what) { session_.ReportListCut(what); }
bool MsnNotificationSession::TakeWhole(StrView8 value, EditStr8& field, StrView8 what) {
    return session_.TakeWhole(value, field, what);
}

void MsnNotificationSession::SendStatus(int32_t status) {
    // Free for chat has no word of its own; online is the nearest the service knows.
    const StrView8 word =
        status == kStatusFreeForChat ? StatusWord(kStatusOnline) : StatusWord(status);
    StrBuf8<64> parameters;
    parameters.Append(word);
    parameters.AppendChar(' ');
    parameters.Append(kClientCapabilities);
    Send("CHG", parameters);
}

void MsnNotificationSession::SendPersonalMessage(StrView8 text) {
    // Before the authentication the server would take it for a broken log-in, so the gate
    // holds it back; the sign-in sends the current text anyway.
    if (!PassesGate("UUX")) return;
    const StrView8 status_text = text.Left(kStatusTextCapacity);
    StrBuf8<kNotificationLineCapacity> parameters;
    parameters.AppendDecimal(kPersonalMessageStart.Length() + status_text.Length() +
                             kPersonalMessageEnd.Length());
    parameters.Append("\r\n");
    parameters.Append(kPersonalMessageStart);
    parameters.Append(status_text);
    parameters.Append(kPersonalMessageEnd);
    wire_.Send("UUX", true, parameters, LineEnd::kNone);
}

void MsnNotificationSession::KeepAlive() {
    if (PassesGate("PNG")) wire_.Send("PNG", false, "");
}

void MsnNotificationSession::AnnounceStatus() {
    wire_.EndLoginExchange();
    const AccountRecord& account = session_.Account();
    SendStatus(account.status);
    SendPersonalMessage(account.status_text);
}

void MsnNotificationSession::OnConnected() {
    if (phase_ != Phase::kConnecting) return;
    phase_ = Phase::kVersion;
    if (dispatch_ != nullptr) dispatch_->Close();
    Send("VER", kNotificationVersions);
}

void MsnNotificationSession::OnFault(const ConnectionFault& fault) {
    if (phase_ != Phase::kIdle && phase_ != Phase::kClosed) session_.NoteFault(fault);
}

void MsnNotificationSession::OnClosed(int32_t reason) {
    (void)reason;
    if (phase_ == Phase::kIdle || phase_ == Phase::kClosed) return;
    phase_ = Phase::kClosed;
    session_.ReportDisconnection(signed_in_elsewhere_ ? kDisconnectFailed : kDisconnectReconnect);
    ContactRecord service(kMsn);
    session_.Post(service, ImEvent::ServiceOffline);
}

void MsnNotificationSession::OnByte(uint8_t byte) {
    switch (wire_.Reader().Feed(byte)) {
        case MsnLineReader::Result::kLine:
            OnLine();
            break;
        case MsnLineReader::Result::kPayload:
            OnPayload();
            break;
        case MsnLineReader::Result::kMore:
            break;
    }
}

void MsnNotificationSession::OnLine() {
    const MsnLineReader& line = wire_.Reader();
    const Input input = ClassifyNotificationLine(line);
    const bool taken = TakesNow(input);
    if (CarriesPayload(input)) return OnPayloadLine(taken && input == Input::kPersonalMessage);
    if (!taken) return;
    switch (input) {
        case Input::kVersion:
            return OnVersion();
        case Input::kClientVersion:
            return OnClientVersion();
        case Input::kChallengeRequest:
        case Input::kAuthenticated:
            return OnAuthentication();
        case Input::kRedirect:
            return OnRedirect();
        case Input::kSwitchboard:
            return session_.OnSwitchboardReferral(line);
        case Input::kListStart:
            return OnListStart();
        case Input::kGroup:
            return lists_.OnGroupLine(line);
        case Input::kContact:
            return OnContactLine();
        case Input::kOwnStatus:
            return OnOwnStatus();
        case Input::kChallenge:
            return OnChallenge();
        case Input::kPresence:
            if (line.Token(0).Equals("FLN")) return OnSignedOff();
            return OnPresence(line.Token(0).Equals("ILN") ? 2 : 1);
        case Input::kListReply:
            return OnListReply();
        case Input::kErrorReply:
            return OnErrorReply();
        case Input::kInvitation:
            return session_.OnInvitation(line);
        case Input::kServerError:
            return session_.ReportDisconnection(kDisconnectReconnect);
        case Input::kSignOut:
            phase_ = Phase::kSigningOut;
            signed_in_elsewhere_ = signed_in_elsewhere_ || line.Token(1).Equals("OTH");
            return;
        case Input::kPersonalMessage:
        case Input::kServerPayload:
        case Input::kPassportTicket:
        case Input::kPassportRefused:
        case Input::kPassportLost:
        case Input::kPassportRedirectFailed:
        case Input::kUnknown:
            return;
    }
}

void MsnNotificationSession::OnListReply() {
    const MsnLineReader& line = wire_.Reader();
    const StrView8 word = line.Token(0);
    if (word.Equals("REM"))
        lists_.OnRemoveReply(line);
    else if (word.Equals("ADC"))
        lists_.OnAddReply(line);
    else if (word.Equals("ADG"))
        lists_.OnGroupAdded(line);
    else if (word.Equals("SBP"))
        lists_.OnRenamed(line);
}

void MsnNotificationSession::OnErrorReply() {
    const StrView8 code = wire_.Reader().Token(0);
    if (code.Equals("208") || code.Equals("201")) OnListError();
    session_.OnCommandRefused(wire_.Reader());
}

void MsnNotificationSession::OnVersion() {
    StrBuf8<kNotificationLineCapacity> parameters;
    parameters.Append(kNotificationClientVersion);
    parameters.Append(session_.Account().login);
    phase_ = Phase::kClientVersion;
    Send("CVR", parameters);
}

void MsnNotificationSession::OnClientVersion() {
    StrBuf8<kNotificationLineCapacity> parameters;
    parameters.Append("TWN I ");
    parameters.Append(session_.Account().login);
    phase_ = Phase::kAuthenticating;
    Send("USR", parameters);
}

void MsnNotificationSession::OnAuthentication() {
    const MsnLineReader& line = wire_.Reader();
    if (line.Token(2).Equals("TWN")) {
        phase_ = Phase::kPassport;
        if (passport_) passport_->Start(line.Token(4));
    } else {
        phase_ = Phase::kListRequested;
        Send("SYN", kListTimestamps);
    }
}

void MsnNotificationSession::OnPassportTicket(StrView8 ticket) {
    if (!TakesNow(Input::kPassportTicket)) return;
    StrBuf8<kNotificationLineCapacity> parameters;
    parameters.Append("TWN S ");
    parameters.Append(ticket);
    phase_ = Phase::kTicketSent;
    Send("USR", parameters);
}

void MsnNotificationSession::OnPassportRefused() {
    if (!TakesNow(Input::kPassportRefused)) return;
    phase_ = Phase::kClosed;
    wire_.Close();
    session_.ReportDisconnection(kDisconnectLoginRefused);
}

void MsnNotificationSession::OnPassportLost(StrView8 cause, const ConnectionFault& fault) {
    if (!TakesNow(Input::kPassportLost)) return;
    StrBuf8<100> line;
    line.Append("MSN: Passport: ");
    line.Append(cause);
    session_.Log(line);
    // Noted before the status: the manager then names the login server and the reason to the
    // user, as for any connection, and retries only what may pass next time (a rejected
    // certificate is not retried).
    if (fault.Any()) session_.NoteFault(fault);
    session_.ReportDisconnection(kDisconnectReconnect);
}

void MsnNotificationSession::OnPassportRedirectFailed(ImEvent event) {
    if (TakesNow(Input::kPassportRedirectFailed)) FailSignIn(event);
}

void MsnNotificationSession::FailSignIn(ImEvent event) {
    phase_ = Phase::kClosed;
    wire_.Close();
    session_.FailSignIn(event);
}

void MsnNotificationSession::OnRedirect() {
    StrBuf8<kServerHostCapacity> host;
    int32_t port = 0;
    if (!ParseAddress(wire_.Reader().Token(3), host, port))
        return FailSignIn(ImEvent::RedirectUnusable);
    if (!redirects_.Take()) return FailSignIn(ImEvent::RedirectLimit);
    wire_.Close();
    wire_.Ids().Reset();
    dispatch_ = nullptr;
    session_.OnRedirected();
    contacts_announced_ = -1;
    contact_lines_ = 0;
    lists_.ClearLists();
    Start(host, port);
}

void MsnNotificationSession::OnListStart() {
    contacts_announced_ = ParseCount(wire_.Reader().Token(4));
    contact_lines_ = 0;
    session_.ExpectContacts(contacts_announced_);
    // One SYN per sign-in: a repeated reply neither signs in again nor announces twice.
    if (phase_ != Phase::kListRequested) return;
    phase_ = Phase::kListing;
    ContactRecord self(kMsn);
    self.id = session_.Account().login;
    session_.Post(self, ImEvent::SignedIn);
    // Once: the server answers every CHG with the contacts' presence again.
    AnnounceStatus();
    session_.OnSignedIn();
    if (contacts_announced_ <= 0) OnListsSynchronised();
}

void MsnNotificationSession::OnContactLine() {
    lists_.OnContactLine(wire_.Reader());
    // The status went out with the SYN reply; the end of the list only opens the way for the
    // user's waiting commands.
    if (++contact_lines_ == contacts_announced_) OnListsSynchronised();
}

void MsnNotificationSession::OnListsSynchronised() {
    if (phase_ == Phase::kListing) phase_ = Phase::kReady;
    session_.ReportListsSynchronised();
}

void MsnNotificationSession::OnPresence(int32_t first) {
    const MsnLineReader& line = wire_.Reader();
    ContactRecord contact(kMsn);
    contact.status = StatusFromWord(line.Token(first));
    if (!TakeWhole(line.Token(first + 1), contact.id, "MSN contact id")) return;
    DecodeName(line.Token(first + 2), contact.name);
    session_.Post(contact, ImEvent::ContactStatus);
}

void MsnNotificationSession::OnSignedOff() {
    ContactRecord contact(kMsn);
    if (!TakeWhole(wire_.Reader().Token(1), contact.id, "MSN contact id")) return;
    contact.status = kStatusOffline;
    session_.Post(contact, ImEvent::ContactStatus);
    session_.Post(contact, ImEvent::StatusTextChanged);
}

void MsnNotificationSession::OnOwnStatus() {
    ContactRecord self(kMsn);
    self.status = StatusFromWord(wire_.Reader().Token(2));
    session_.Post(self, ImEvent::ContactStatus);
    if (self.status == kStatusOffline) session_.Post(self, ImEvent::StatusTextChanged);
}

void MsnNotificationSession::OnChallenge() {
    const ChallengeKeys keys;
    const std::string answer = ChallengeAnswer(wire_.Reader().Token(2).Sv(), keys);
    StrBuf8<kNotificationLineCapacity> parameters;
    parameters.Append(keys.product_id);
    parameters.AppendChar(' ');
    parameters.AppendDecimal(static_cast<int64_t>(answer.size()));
    parameters.Append("\r\n");
    parameters.Append(answer);
    Send("QRY", parameters, LineEnd::kNone);
}

void MsnNotificationSession::OnPayloadLine(bool personal_message) {
    personal_message_taken_ = personal_message;
    // The length comes from the wire: the reader keeps at most its limit of the bytes and counts
    // the rest, so nothing here is sized by it.
    const StrView8 length = PayloadLengthToken(wire_.Reader());
    if (!wire_.Reader().StartPayload(ParseCount(length))) FailStream(PayloadLengthFault(length));
}

void MsnNotificationSession::FailStream(StrView8 cause) {
    session_.ReportMalformedStream(cause);
    wire_.Close();
    OnClosed(kClosedOnError);
}

void MsnNotificationSession::OnPayload() {
    if (!personal_message_taken_) return;
    const MsnLineReader& reader = wire_.Reader();
    ContactRecord contact(kMsn);
    if (!TakeWhole(reader.Token(1), contact.id, "MSN contact id")) return;
    const StrView8 text = PersonalMessageOf(reader.Payload()).Left(kStatusTextCapacity);
    AppendUtf16FromUtf8(text, contact.status_text);
    session_.Post(contact, ImEvent::StatusTextChanged);
}

void MsnNotificationSession::OnListError() {
    if (!lists_.IsPendingAdd(ParseCount(wire_.Reader().Token(1)))) return;
    ContactRecord refused(lists_.PendingAdd());
    session_.Post(refused, ImEvent::AuthorisationWithdrawnNotFound);
}

}  // namespace quillo::msn
