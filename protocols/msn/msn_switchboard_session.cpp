/*
 * Runs one chat over its own switchboard connection, from log-in to farewell. Once connected it
 * either answers an invitation with ANS, or logs in with USR and then calls the partner with CAL;
 * the chat counts as joined on ANS or JOI. OnByte feeds the line reader, which hands finished
 * lines to OnLine and finished payloads to OnPayload. Acknowledged pieces wait in awaiting_ under
 * their transaction id for ACK or NAK. closed_ stops all sending, while ended_ lets Finish report
 * the end once per Connect.
 */
#include "protocols/msn/msn_switchboard_session.h"

#include <optional>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "protocols/msn/msn_mime.h"
#include "protocols/msn/msn_protocol.h"
#include "protocols/msn/msn_session.h"
#include "protocols/msn/msn_text.h"
#include "protocols/msn/msn_undelivered.h"

namespace quillo::msn {

MsnSwitchboardSession::MsnSwitchboardSession(MsnSession& session, MsnSwitchboardOwner& owner,
                                             StrView8 peer_id,
                                             const MsnSwitchboardReferral& referral)
    : session_(session),
      owner_(owner),
      account_(session.Account()),
      wire_(session.Network(), *this, kPayloadKeep, kSwitchboardLineCapacity),
      peer_id_(peer_id),
      session_id_(referral.session_id),
      partner_(referral.inviter),
      incoming_(kMsn),
      invitation_(referral.invitation) {
    host_ = referral.host;
    account_.port = referral.port;
    account_.sb_cookie = referral.cookie;
    partner_.protocol = kMsn;
}

MsnSwitchboardSession::~MsnSwitchboardSession() {
    if (!closed_) {
        // The farewell must go out before closed_ is set, because Send refuses everything after
        // that. The owner is not called from here.
        Send("BYE", true, account_.login);
        Send("OUT", false, "");
        closed_ = true;
        wire_.Close();
    }
}

void MsnSwitchboardSession::Connect() {
    connection_started_ = true;
    // Arms Finish again, so that the end of this connection is reported too.
    ended_ = false;
    wire_.Open(host_, account_.port);
}

int32_t MsnSwitchboardSession::Send(StrView8 word, bool with_id, StrView8 parameters) {
    if (closed_) return -1;
    // MSG gets no line end: its parameters already hold a CRLF and the payload, and two more bytes
    // would lie beyond the announced length and be read as the start of the next command.
    return wire_.Send(word, with_id, parameters,
                      word.Equals("MSG") ? LineEnd::kNone : LineEnd::kCrLf);
}

int32_t MsnSwitchboardSession::SendMime(StrView8 mime, char mode) {
    // The 100 spare bytes hold the mode, the length and the CRLF. A 130-byte MIME text in mode A
    // becomes "A 130", CRLF and the text; the length counts the MIME bytes only. One that does not
    // fit is not sent and gives -1.
    StrBuf8<kMimeCapacity + 100> parameters;
    parameters.AppendChar(mode);
    parameters.AppendChar(' ');
    parameters.AppendDecimal(mime.Length());
    parameters.Append("\r\n");
    return parameters.Append(mime) ? Send("MSG", true, parameters) : -1;
}

void MsnSwitchboardSession::SendText(const MessageRecord& message) {
    StrView8 text = message.text;
    // A local id of 0 means nobody waits for a receipt: the pieces go out in mode U and are not
    // put into awaiting_.
    const bool acknowledged = message.local_id != 0;
    StrBuf8<kMimeCapacity> mime;
    // A long text goes out in pieces, in order, rather than as one message the MIME limit would
    // empty.
    do {
        const int32_t piece = NextTextPiece(text);
        const int32_t id = BuildTextMessage(text.Left(piece), mime)
                               ? SendMime(mime, acknowledged ? 'A' : 'U')
                               : -1;
        if (id < 0) {
            // A piece that cannot go leaves the message incomplete: the rest is not sent either,
            // and the pieces already out are not waited for.
            if (acknowledged) awaiting_.Drop(message.local_id);
            ReportUndelivered(session_, message, kUndeliveredNotWritten);
            return;
        }
        if (acknowledged) {
            // Twelve bytes hold any int32_t in decimal, at most ten digits and a sign. The key
            // must match the id's text in the ACK line, which is how OnAcknowledgement finds the
            // message.
            StrBuf8<12> key;
            key.AppendDecimal(id);
            awaiting_.Add(key, message);
        }
        text = text.From(piece);
    } while (!text.IsEmpty());
}

void MsnSwitchboardSession::SendTyping() {
    if (!joined_) return;
    StrBuf8<kMimeCapacity> mime;
    if (BuildTypingMessage(account_.login, mime)) SendMime(mime);
}

void MsnSwitchboardSession::OnAcknowledgement(bool delivered) {
    // Say one message went out as pieces 7, 8 and 9. ACK 7 and ACK 8 stay silent because later
    // pieces are still held, and ACK 9 reports it delivered. With NAK 8 it is reported not
    // delivered at once, piece 9 is dropped, and a later ACK 9 finds nothing here.
    std::optional<MessageRecord> sent = awaiting_.Take(wire_.Reader().Token(1));
    if (!sent) return;
    // A message of several pieces is delivered with its last acknowledged piece; one refused
    // piece makes it not delivered, and the rest of it is not reported again.
    if (delivered && awaiting_.Holds(sent->local_id)) return;
    if (!delivered) awaiting_.Drop(sent->local_id);
    MessageRecord report =
        delivered ? AwaitingReceipts::Delivered(*sent) : AwaitingReceipts::NotDelivered(*sent, {});
    session_.Post(report, report.code);
}

void MsnSwitchboardSession::OnConnected() {
    // Must come before the log-in below, since Send drops everything while closed_ is set.
    closed_ = false;
    StrBuf8<kSwitchboardLineCapacity> parameters;
    parameters.Append(account_.login);
    parameters.AppendChar(' ');
    parameters.Append(account_.sb_cookie);
    if (invitation_) {
        parameters.AppendChar(' ');
        parameters.Append(session_id_);
        Send("ANS", true, parameters);
    } else {
        Send("USR", true, parameters);
    }
}

void MsnSwitchboardSession::OnClosed(int32_t reason) {
    (void)reason;
    closed_ = true;
    Finish(MsnSwitchboardEnd::kClosed);
}

void MsnSwitchboardSession::End(MsnSwitchboardEnd how) {
    closed_ = true;
    wire_.Close();
    Finish(how);
}

void MsnSwitchboardSession::GiveUp() {
    if (ended_) return;
    // Sent before End, which sets closed_ and so blocks further sending.
    Send("OUT", false, "");
    End(MsnSwitchboardEnd::kGivenUp);
}

void MsnSwitchboardSession::ReportAwaiting(StrView8 reason) {
    for (const MessageRecord& sent : awaiting_.TakeAll()) ReportUndelivered(session_, sent, reason);
}

void MsnSwitchboardSession::Finish(MsnSwitchboardEnd how) {
    if (ended_) return;
    // Set before the calls below, so that a second end arriving during them returns at once. The
    // call to the owner is the last step on every path through here; keep it so, in case the owner
    // lets go of this chat in it.
    ended_ = true;
    ReportAwaiting(kUndeliveredChatClosed);
    owner_.OnSwitchboardEnded(*this, how);
}

void MsnSwitchboardSession::OnByte(uint8_t byte) {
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

void MsnSwitchboardSession::OnLine() {
    const MsnLineReader& line = wire_.Reader();
    const StrView8 word = line.Token(0);
    if (word.Equals("USR")) {
        // "USR 1 OK" accepts our log-in; only then can the partner be called.
        if (line.Token(2).Equals("OK")) Send("CAL", true, peer_id_);
    } else if (word.Equals("CAL")) {
        // In "CAL 2 RINGING 17342" the session id is token 3, counting the word itself as token 0.
        session_.TakeWhole(line.Token(3), session_id_, "MSN switchboard session id");
    } else if (word.Equals("ANS")) {
        joined_ = true;
        owner_.OnSwitchboardJoined(*this);
    } else if (word.Equals("JOI")) {
        // A partner id that does not fit leaves the chat unjoined, and the owner is not told of a
        // join.
        if (!session_.TakeWhole(line.Token(1), partner_.id, "MSN partner id")) return;
        DecodeName(line.Token(2), partner_.name);
        joined_ = true;
        owner_.OnSwitchboardJoined(*this);
    } else if (word.Equals("BYE") || word.Equals("OUT")) {
        End();
    } else if (word.Equals("MSG")) {
        OnMessageLine();
    } else if (word.Equals("ACK") || word.Equals("NAK")) {
        OnAcknowledgement(word.Equals("ACK"));
    } else if (word.Equals("217")) {
        // Finish without End: the connection stays open and closed_ stays false, so the destructor
        // still sends BYE and OUT.
        Finish(MsnSwitchboardEnd::kPartnerAbsent);
    }
}

void MsnSwitchboardSession::OnMessageLine() {
    const MsnLineReader& line = wire_.Reader();
    if (line.TokenCount() < 4) return;
    // incoming_ is reused for each message, so the last sender and text are wiped first. The
    // sender is kept here until OnPayload runs, when the payload is complete.
    incoming_.contact.Clear();
    incoming_.contact.protocol = kMsn;
    // A sender id that does not fit is still read past (its payload follows), but not shown.
    sender_whole_ = session_.TakeWhole(line.Token(1), incoming_.contact.id, "MSN sender id");
    DecodeName(line.Token(2), incoming_.contact.name);
    incoming_.text.Zero();
    // The reader keeps at most its limit of the announced bytes and counts the rest. A length it
    // cannot take leaves the stream unreadable: the chat's connection ends.
    if (!wire_.Reader().StartPayload(ParseCount(line.Token(3)))) {
        session_.ReportMalformedStream(PayloadLengthFault(line.Token(3)));
        End();
    }
}

void MsnSwitchboardSession::OnPayload() {
    if (!sender_whole_) return;
    StrView8 body;
    // Typing notices are tested first and leave as a record of their own. A payload that is
    // neither a notice nor a readable text is passed over.
    if (IsTypingMessage(wire_.Reader().Payload())) {
        MessageRecord typing(incoming_.contact);
        typing.chat_state = kChatStateComposing;
        session_.Post(typing, ImEvent::Typing);
        return;
    }
    if (!ReadTextMessage(wire_.Reader().Payload(), incoming_.contact.id, body)) return;
    if (!incoming_.SetText(body)) return;
    session_.Post(incoming_, ImEvent::Message);
}

}  // namespace quillo::msn
