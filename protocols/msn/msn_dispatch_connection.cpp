/*
 * Walks the first leg of the sign-in as a chain of replies: OnConnected sends VER, and OnLine
 * answers each reply with the next command until the server names a notification address or sends
 * its challenge. HandOver then starts the notification session. From that point handed_over_ mutes
 * faults and disconnections here, since the sign-in no longer depends on this connection.
 */
#include "protocols/msn/msn_dispatch_connection.h"

#include "core/session/disconnection_status.h"
#include "core/session/event_codes.h"
#include "protocols/msn/msn_notification_phase.h"
#include "protocols/msn/msn_notification_session.h"
#include "protocols/msn/msn_protocol.h"
#include "protocols/msn/msn_session.h"
#include "protocols/msn/msn_text.h"

namespace quillo::msn {

MsnDispatchConnection::MsnDispatchConnection(MsnSession& session)
    : session_(session), wire_(session.Network(), *this, 0, kNotificationLineCapacity) {}

void MsnDispatchConnection::Connect() {
    connecting_ = true;
    // Both flags are set before the wire opens, so a fault while connecting is already reported to
    // the session.
    handed_over_ = false;
    const AccountRecord& account = session_.Account();
    wire_.Open(account.host, account.port);
}

void MsnDispatchConnection::Close() {
    // Cleared before the wire closes, so that an OnClosed following from it is not reported as a
    // lost connection.
    connecting_ = false;
    closed_ = true;
    wire_.Close();
}

void MsnDispatchConnection::OnConnected() {
    closed_ = false;
    wire_.Send("VER", true, kDispatchVersions);
}

void MsnDispatchConnection::OnFault(const ConnectionFault& fault) {
    if (connecting_ && !handed_over_) session_.NoteFault(fault);
}

void MsnDispatchConnection::OnClosed(int32_t reason) {
    (void)reason;
    // A drop counts only while the sign-in still waits for this server.
    if (!connecting_ || handed_over_) return;
    connecting_ = false;
    closed_ = true;
    session_.ReportDisconnection(kDisconnectReconnect);
}

void MsnDispatchConnection::OnByte(uint8_t byte) {
    if (wire_.Reader().Feed(byte) == MsnLineReader::Result::kLine) OnLine();
}

void MsnDispatchConnection::OnLine() {
    const MsnLineReader& line = wire_.Reader();
    const StrView8 word = line.Token(0);
    StrBuf8<kNotificationLineCapacity> parameters;
    // Tested before the command words, because the bytes after such a line must be counted off
    // before the next line can be read.
    if (CarriesPayload(ClassifyNotificationLine(line))) {
        ReadPastPayload();
    } else if (word.Equals("VER")) {
        parameters.Append(kDispatchClientVersion);
        parameters.Append(session_.Account().login);
        wire_.Send("CVR", true, parameters);
    } else if (word.Equals("CVR")) {
        parameters.Append("TWN I ");
        parameters.Append(session_.Account().login);
        wire_.Send("USR", true, parameters);
    } else if (word.Equals("XFR")) {
        // Only a referral to a notification server matters here; other kinds are ignored.
        if (!line.Token(2).Equals("NS")) return;
        StrBuf8<kServerHostCapacity> host;
        int32_t port = 0;
        if (!ParseAddress(line.Token(3), host, port)) {
            // Nothing else would come: the dispatch server has said all it will.
            Close();
            session_.FailSignIn(ImEvent::RedirectUnusable);
            return;
        }
        HandOver(host, port);
    } else if (word.Equals("USR") && line.Token(2).Equals("TWN") && line.Token(3).Equals("S")) {
        // Dispatch and notification on one address: sign in there as on any notification server.
        HandOver(session_.Account().host, session_.Account().port);
    }
}

void MsnDispatchConnection::ReadPastPayload() {
    // Nothing of it is kept (the reader keeps no payload bytes here), only counted.
    const StrView8 length = PayloadLengthToken(wire_.Reader());
    // Fails for a negative length or one above 1048576 bytes. The start of the next command is
    // then unknown, so the connection has to be given up.
    if (wire_.Reader().StartPayload(ParseCount(length))) return;
    // Once handed over, nothing this connection says matters any more.
    const bool ends_sign_in = !handed_over_;
    Close();
    if (!ends_sign_in) return;
    session_.ReportMalformedStream(PayloadLengthFault(length));
    session_.ReportDisconnection(kDisconnectReconnect);
}

void MsnDispatchConnection::HandOver(StrView8 host, int32_t port) {
    if (handed_over_) return;
    // Set before Start, so that events arriving during it already find the hand-over done; a
    // repeated referral cannot start a second session.
    handed_over_ = true;
    session_.Notification().Start(host, port);
}

}  // namespace quillo::msn
