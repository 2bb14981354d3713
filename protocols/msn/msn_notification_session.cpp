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

constexpr int32_t kStatusTextCapacity = 255;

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
    connection_started_ = true;
    signed_in_elsewhere_ = false;
    wire_.Open(host_, port_);
}

bool MsnNotificationSession::PassesGate(StrView8 word) const {
    if (down_) return false;
    if (authenticated_) return true;
    return word.Equals("VER") || word.Equals("CVR") || word.Equals("USR") || word.Equals("XFR");
}

void MsnNotificationSession::SayGoodbye(std::chrono::steady_clock::time_point deadline) {
    if (down_ || !connection_started_) return;
    wire_.WriteLast("OUT\r\n", deadline);
}

int32_t MsnNotificationSession::Send(StrView8 word, StrView8 parameters, LineEnd end) {
    if (!PassesGate(word)) return -1;
    return wire_.Send(word, true, parameters, end);
}

int32_t MsnNotificationSession::SendListCommand(StrView8 word, StrView8 parameters) {
    return Send(word, parameters);
}

void MsnNotificationSession::PostContact(ContactRecord& contact, int32_t code) {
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
    down_ = false;
    if (dispatch_ != nullptr) dispatch_->Close();
    Send("VER", kNotificationVersions);
}

void MsnNotificationSession::OnFault(const ConnectionFault& fault) {
    if (connection_started_) session_.NoteFault(fault);
}

void MsnNotificationSession::OnClosed(int32_t reason) {
    (void)reason;
    if (!connection_started_) return;
    down_ = true;
    connection_started_ = false;
    session_.ReportDisconnection(signed_in_elsewhere_ ? kDisconnectFailed : kDisconnectReconnect);
    ContactRecord service(kMsn);
    session_.Post(service, kEventServiceOffline);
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
    const StrView8 word = line.Token(0);
    if (word.Equals("VER"))
        OnVersion();
    else if (word.Equals("CVR"))
        OnClientVersion();
    else if (word.Equals("USR"))
        OnAuthentication();
    else if (word.Equals("XFR"))
        OnTransfer();
    else if (word.Equals("SYN"))
        OnListStart();
    else if (word.Equals("LSG"))
        lists_.OnGroupLine(line);
    else if (word.Equals("LST"))
        OnContactLine();
    else if (word.Equals("CHG"))
        OnOwnStatus();
    else if (word.Equals("CHL"))
        OnChallenge();
    else if (word.Equals("ILN"))
        OnPresence(2);
    else if (word.Equals("NLN"))
        OnPresence(1);
    else if (word.Equals("FLN"))
        OnSignedOff();
    else if (word.Equals("REM"))
        lists_.OnRemoveReply(line);
    else if (word.Equals("ADC"))
        lists_.OnAddReply(line);
    else if (word.Equals("RNG"))
        session_.OnInvitation(line);
    else if (word.Equals("ADG"))
        lists_.OnGroupAdded(line);
    else if (word.Equals("SBP"))
        lists_.OnRenamed(line);
    else if (word.Equals("911"))
        session_.ReportDisconnection(kDisconnectReconnect);
    else if (word.Equals("208") || word.Equals("201"))
        OnListError();
    else if (word.Equals("OUT"))
        signed_in_elsewhere_ = signed_in_elsewhere_ || line.Token(1).Equals("OTH");
    else if (word.Equals("UUX") || word.Equals("UBX"))
        OnPersonalMessageLine();
}

void MsnNotificationSession::OnVersion() {
    StrBuf8<kNotificationLineCapacity> parameters;
    parameters.Append(kNotificationClientVersion);
    parameters.Append(session_.Account().login);
    Send("CVR", parameters);
}

void MsnNotificationSession::OnClientVersion() {
    StrBuf8<kNotificationLineCapacity> parameters;
    parameters.Append("TWN I ");
    parameters.Append(session_.Account().login);
    Send("USR", parameters);
}

void MsnNotificationSession::OnAuthentication() {
    const MsnLineReader& line = wire_.Reader();
    if (line.Token(2).Equals("TWN")) {
        if (passport_) passport_->Start(line.Token(4));
    } else if (line.Token(2).Equals("OK")) {
        authenticated_ = true;
        Send("SYN", kListTimestamps);
    }
}

void MsnNotificationSession::OnPassportTicket(StrView8 ticket) {
    StrBuf8<kNotificationLineCapacity> parameters;
    parameters.Append("TWN S ");
    parameters.Append(ticket);
    Send("USR", parameters);
}

void MsnNotificationSession::OnPassportRefused() {
    down_ = true;
    wire_.Close();
    session_.ReportDisconnection(kDisconnectLoginRefused);
}

void MsnNotificationSession::OnPassportLost(StrView8 cause) {
    StrBuf8<100> line;
    line.Append("MSN: Passport: ");
    line.Append(cause);
    session_.Log(line);
    session_.ReportDisconnection(kDisconnectReconnect);
}

void MsnNotificationSession::OnPassportRedirectFailed(int32_t event) { FailSignIn(event); }

void MsnNotificationSession::FailSignIn(int32_t event) {
    down_ = true;
    wire_.Close();
    session_.FailSignIn(event);
}

void MsnNotificationSession::OnTransfer() {
    const MsnLineReader& line = wire_.Reader();
    if (line.Token(2).Equals("NS"))
        OnRedirect();
    else if (line.Token(2).Equals("SB"))
        session_.OnSwitchboardReferral(line);
}

void MsnNotificationSession::OnRedirect() {
    StrBuf8<kServerHostCapacity> host;
    int32_t port = 0;
    if (!ParseAddress(wire_.Reader().Token(3), host, port))
        return FailSignIn(kEventRedirectUnusable);
    if (!redirects_.Take()) return FailSignIn(kEventRedirectLimit);
    wire_.Close();
    wire_.Ids().Reset();
    dispatch_ = nullptr;
    down_ = true;
    authenticated_ = false;
    signed_in_ = false;
    connection_started_ = false;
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
    if (signed_in_) return;
    signed_in_ = true;
    ContactRecord self(kMsn);
    self.id = session_.Account().login;
    session_.Post(self, kEventSignedIn);
    // Once: the server answers every CHG with the contacts' presence again.
    AnnounceStatus();
    session_.OnSignedIn();
    if (contacts_announced_ <= 0) session_.ReportListsSynchronised();
}

void MsnNotificationSession::OnContactLine() {
    lists_.OnContactLine(wire_.Reader());
    // The status went out with the SYN reply; the end of the list only opens the way for the
    // user's waiting commands.
    if (++contact_lines_ == contacts_announced_) session_.ReportListsSynchronised();
}

void MsnNotificationSession::OnPresence(int32_t first) {
    const MsnLineReader& line = wire_.Reader();
    ContactRecord contact(kMsn);
    contact.status = StatusFromWord(line.Token(first));
    if (!TakeWhole(line.Token(first + 1), contact.id, "MSN contact id")) return;
    DecodeName(line.Token(first + 2), contact.name);
    session_.Post(contact, kEventContactStatus);
}

void MsnNotificationSession::OnSignedOff() {
    ContactRecord contact(kMsn);
    if (!TakeWhole(wire_.Reader().Token(1), contact.id, "MSN contact id")) return;
    contact.status = kStatusOffline;
    session_.Post(contact, kEventContactStatus);
    session_.Post(contact, kEventStatusTextChanged);
}

void MsnNotificationSession::OnOwnStatus() {
    ContactRecord self(kMsn);
    self.status = StatusFromWord(wire_.Reader().Token(2));
    session_.Post(self, kEventContactStatus);
    if (self.status == kStatusOffline) session_.Post(self, kEventStatusTextChanged);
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

void MsnNotificationSession::OnPersonalMessageLine() {
    // The length comes from the wire: the reader keeps at most its limit of the bytes and counts
    // the rest, so nothing here is sized by it.
    if (!wire_.Reader().StartPayload(ParseCount(wire_.Reader().Token(2))))
        FailStream(PayloadLengthFault(wire_.Reader().Token(2)));
}

void MsnNotificationSession::FailStream(StrView8 cause) {
    session_.ReportMalformedStream(cause);
    wire_.Close();
    OnClosed(kClosedOnError);
}

void MsnNotificationSession::OnPayload() {
    const MsnLineReader& reader = wire_.Reader();
    ContactRecord contact(kMsn);
    if (!TakeWhole(reader.Token(1), contact.id, "MSN contact id")) return;
    const StrView8 text = PersonalMessageOf(reader.Payload()).Left(kStatusTextCapacity);
    AppendUtf16FromUtf8(text, contact.status_text);
    session_.Post(contact, kEventStatusTextChanged);
}

void MsnNotificationSession::OnListError() {
    if (!lists_.IsPendingAdd(ParseCount(wire_.Reader().Token(1)))) return;
    ContactRecord refused(lists_.PendingAdd());
    session_.Post(refused, kEventAuthorisationWithdrawnNotFound);
}

}  // namespace quillo::msn
