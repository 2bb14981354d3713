// The session's commands and its connection; the received packets are handled in
// yahoo_session_handlers.cpp.
#include "protocols/yahoo/yahoo_session.h"

#include <utility>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "protocols/yahoo/yahoo_status.h"
#include "protocols/yahoo/yahoo_text.h"

namespace quillo {
namespace {

constexpr StrView8 kCodePageKey = "Codepage";
// Bytes for the whole body, fixed items included; SendMessage gives the text whatever those items
// leave free.
constexpr int32_t kMessageBodyCapacity = 1830;
// The header status of a typing notice.
constexpr int32_t kYmsgStatusTyping = 22;
constexpr int32_t kListChangeBodyCapacity = 200;
constexpr int32_t kStatusBodyCapacity = 400;

}  // namespace

// Forwards the events of one connection while it is the session's current one; a replaced
// connection may still have events on their way, and they must not reach the new login.
class YahooSession::LinkRelay final : public ConnectionListener {
  public:
    explicit LinkRelay(YahooSession& session) : session_(session) {}
    // One-way: nothing sets current_ back to true, because every Connect makes a new relay for its
    // new connection.
    void Retire() { current_ = false; }

    void OnByte(uint8_t byte) override {
        if (current_) session_.OnLinkByte(byte);
    }
    void OnClosed(int32_t reason) override {
        (void)reason;  // every end of the connection is handled alike
        if (current_) session_.OnLinkClosed();
    }
    void OnConnected() override {
        if (current_) session_.OnLinkConnected();
    }
    void OnFault(const ConnectionFault& fault) override {
        if (current_) session_.NoteFault(fault);
    }

  private:
    YahooSession& session_;
    bool current_ = true;
};

YahooSession::YahooSession(SessionHost& host, AccountRecord& account, SettingsAccess& settings,
                           YahooLinkFactory make_link)
    : ImSession(host, account),
      settings_(settings),
      make_link_(std::move(make_link)),
      receiver_(*this) {
    // The number read is written straight back, so the setting holds exactly the value that group
    // names are converted with here.
    code_page_ = static_cast<int>(settings_.GetInt(kCodePageKey));
    settings_.SetInt(kCodePageKey, code_page_);
}

YahooSession::~YahooSession() {
    // Connections go first, while everything they might still report to is alive.
    if (link_.relay) link_.relay->Retire();
    link_.connection.reset();
    // Their relays were already retired when Connect moved them here, so only the connections need
    // ending.
    for (Link& old : old_links_) old.connection.reset();
}

// Sets connect_wanted_ before anything can fail: OnLinkClosed ignores a close while the flag is
// false, and both failure paths below depend on it to raise ServiceOffline.
void YahooSession::Connect() {
    connect_wanted_ = true;
    if (link_.connection) {
        // Retired before the disconnect, or the old connection's close would reach OnLinkClosed
        // and report the new attempt as offline.
        link_.relay->Retire();
        link_.connection->Disconnect();
        // Relay and connection move together, since the old connection still holds a reference to
        // its relay.
        old_links_.push_back(std::move(link_));
    }
    // The relay must exist first, because the factory hands the connection a reference to it.
    link_.relay = std::make_unique<LinkRelay>(*this);
    link_.connection = make_link_ ? make_link_(*link_.relay) : nullptr;
    if (!link_.connection) {
        OnLinkClosed();
        return;
    }
    link_.connection->SetHost(account().host);
    link_.connection->SetPort(account().port);
    if (!link_.connection->Connect()) OnLinkClosed();
}

void YahooSession::OnLinkByte(uint8_t byte) { receiver_.Feed(byte); }

// Runs its body once per Connect: clearing connect_wanted_ turns any later close into a no-op. The
// flags change before the event is raised, so a Connect made in response to the event is not
// undone on return.
void YahooSession::OnLinkClosed() {
    if (!connect_wanted_) return;
    send_blocked_ = true;
    SetDisconnectionStatus(kDisconnectReconnect);
    connect_wanted_ = false;
    RaiseServiceEvent(ImEvent::ServiceOffline);
}

// Resets what belongs to a single connection. send_blocked_ has to be cleared before the login
// packet, since Send refuses everything while it is set.
void YahooSession::OnLinkConnected() {
    unfinished_ = UnfinishedFrameWatch();
    send_blocked_ = false;
    first_list_pending_ = true;
    challenge_answered_ = false;
    Send("", kYmsgLoginStart, 0);
}

// False when sending is blocked, there is no connection, the packet cannot be written, or the link
// reports nothing sent.
bool YahooSession::Send(StrView8 body, uint8_t service, int32_t status) {
    if (send_blocked_ || !link_.connection) return false;
    if (!WriteYmsgPacket(packet_, service, status, YmsgSessionIdFor(service, server_session_id_),
                         body))
        return false;
    return link_.connection->Send(packet_) > 0;
}

void YahooSession::SayGoodbye(std::chrono::steady_clock::time_point deadline) {
    if (send_blocked_ || !link_.connection) return;
    if (!WriteYmsgPacket(packet_, kYmsgSignOff, 0,
                         YmsgSessionIdFor(kYmsgSignOff, server_session_id_), ""))
        return;
    link_.connection->SendLast(packet_, deadline);
    // Nothing may follow the sign-off; only the next OnLinkConnected lifts the block.
    // connect_wanted_ stays as it is, so the close that follows is still reported.
    send_blocked_ = true;
}

// Ends the connection quietly: with connect_wanted_ cleared before Disconnect, the resulting close
// raises no ServiceOffline and sets no reconnect status.
void YahooSession::CloseFromInside() {
    if (send_blocked_) return;
    send_blocked_ = true;
    connect_wanted_ = false;
    if (link_.connection) link_.connection->Disconnect();
}

void YahooSession::SetStatusWithText(int32_t status, StrView8 text) {
    if (text.IsEmpty()) {
        SetStatus(status);
        return;
    }
    StrBuf8<kStatusBodyCapacity> body;
    AppendYmsgPair(body, "10", "99");
    AppendYmsgPair(body, "19", text);
    // The only trace of the status in this packet: two different statuses other than online, sent
    // with the same text, give identical bodies.
    AppendYmsgPair(body, "47", status == kStatusOnline ? "0" : "1");
    AppendYmsgPair(body, "97", "1");
    Send(body, kYmsgPresenceAway, 0);
}

// A status without a request of its own sends nothing; a request with an empty value goes out with
// an empty body.
void YahooSession::SetStatus(int32_t status) {
    const std::optional<YahooStatusRequest> request = YahooStatusRequestFor(status);
    if (!request) return;
    StrBuf8<32> body;
    if (!request->value.IsEmpty()) AppendYmsgPair(body, "10", request->value);
    Send(body, request->service, 0);
}

void YahooSession::BuildMessageBody(const MessageRecord& message, StrView8 text,
                                    EditStr8& body) const {
    // SendMessage reuses one buffer for measuring and for each piece, so the previous content has
    // to go first.
    body.Zero();
    AppendYmsgPair(body, "0", account().login);
    AppendYmsgPair(body, "1", account().login);
    AppendYmsgPair(body, "5", message.contact.id);
    AppendYmsgPair(body, "14", text);
    AppendYmsgPair(body, "97", "1");
    AppendYmsgPair(body, "63", ";0");
    AppendYmsgPair(body, "64", "0");
}

SendResult YahooSession::SendMessage(const MessageRecord& message) {
    StrBuf8<kMessageBodyCapacity> body;
    BuildMessageBody(message, "", body);
    // If the fixed items took 130 bytes, room would be 1700, and an ASCII text of 4000 bytes would
    // leave as pieces of 1700, 1700 and 600.
    const int32_t room = body.Free();  // for the text, once every other item is in
    // A text longer than one packet goes out as several messages, cut between characters, so
    // nothing of it is lost.
    StrView8 rest = message.text;
    bool first = true;
    // The test comes last so that an empty text still goes out once. Without room the whole text
    // is tried in a single packet and the loop ends.
    do {
        const int32_t piece = room > 0 ? Utf8PrefixLength(rest, room) : rest.Length();
        BuildMessageBody(message, rest.Left(piece), body);
        // Once a piece has left, trying the whole message again would repeat it.
        if (!Send(body, kYmsgMessage, kYmsgMagicSessionId) && first) return SendResult::kNotNow;
        first = false;
        rest = rest.From(piece);
    } while (!rest.IsEmpty() && room > 0);
    return SendResult::kSent;
}

void YahooSession::SendTyping(const ContactRecord& contact, int32_t state) {
    StrBuf8<kListChangeBodyCapacity> body;
    AppendYmsgPair(body, "49", "TYPING");
    AppendYmsgPair(body, "1", account().login);
    AppendYmsgPair(body, "14", " ");
    // Paused and active both send "0"; only composing counts as typing.
    AppendYmsgPair(body, "13", state == kChatStateComposing ? "1" : "0");
    AppendYmsgPair(body, "5", contact.id);
    Send(body, kYmsgNotify, kYmsgStatusTyping);
}

void YahooSession::GetContactList(ContactArray& groups, ContactRecord& spare) {
    groups.Clear();
    groups_.ForEach([&groups](const ContactRecord& group) { groups.Add(group); });
    spare = ContactRecord(kYahoo);
}

void YahooSession::AnswerAuthorisation(const ContactRecord& contact) {
    // Only a denial needs a packet here; any other code returns without sending.
    if (contact.code != ImEvent::AuthorisationDeny) return;
    SendContactChange(kYmsgDenyAuthorisation, contact.id, "14", kDenyText);
}

// The shared form of the list changes: own login, the contact, then one pair that depends on the
// service, such as "65" with a group or "14" with the denial text.
void YahooSession::SendContactChange(uint8_t service, StrView8 id, StrView8 key, StrView8 value) {
    StrBuf8<kListChangeBodyCapacity> body;
    AppendYmsgPair(body, "1", account().login);
    AppendYmsgPair(body, "7", id);
    AppendYmsgPair(body, key, value);
    Send(body, service, 0);
}

void YahooSession::AddContact(const ContactRecord& contact) {
    ContactRecord entry(kYahoo);
    entry.id = contact.id;
    // contacts_ is keyed by lower-case id, while the packet below carries the id as the caller
    // gave it.
    entry.id.LowerAscii();
    entry.name = entry.id;
    entry.group = contact.group;
    entry.ref = contact.ref;
    contacts_.Add(entry);

    // Without a group of its own the contact joins the first group of the server list; that
    // name is kept as received, so it goes back unconverted.
    StrBuf8<2 * YahooBuddyListParser::kMaxGroupLength> group;
    // Null while no group is known; the empty group name then takes the conversion path.
    const ContactRecord* first_group = groups_.Get(0);
    if (contact.group.IsEmpty() && first_group != nullptr)
        group = first_group->group;
    else
        GroupToCodePage(contact.group, code_page_, group);

    SendContactChange(kYmsgAddContact, contact.id, "65", group);
}

// Only sends the request; the entry stays in contacts_. That also keeps utf8_group valid, as it
// may be a view into that entry until the conversion is done.
void YahooSession::RemoveContact(const ContactRecord& contact) {
    StrView8 utf8_group = contact.group;
    decltype(ContactRecord::id) id(contact.id);
    id.LowerAscii();
    if (const ContactRecord* known = contacts_.Find(id); utf8_group.IsEmpty() && known != nullptr)
        utf8_group = known->group;
    StrBuf8<2 * YahooBuddyListParser::kMaxGroupLength> group;
    GroupToCodePage(utf8_group, code_page_, group);

    SendContactChange(kYmsgRemoveContact, contact.id, "65", group);
}

void YahooSession::KeepAlive() {
    // A stream stuck inside a packet is ended instead of being kept alive, and no keep-alive
    // follows on it.
    if (unfinished_.StuckAtKeepAlive(receiver_.MidPacket())) {
        FailStream("a packet left unfinished for a whole keep-alive period");
        return;
    }
    Send("", kYmsgKeepAlive, 0);
}

void YahooSession::FailStream(StrView8 cause) {
    StrBuf8<160> text;
    text.Append("Yahoo server: ");
    text.Append(cause);
    RaiseMalformedStream(host(), kYahoo, text);
    if (link_.connection) link_.connection->Disconnect();
    // Called directly so the offline event does not depend on Disconnect reporting a close; if it
    // did report one, connect_wanted_ is already false and this call does nothing.
    OnLinkClosed();
}

void YahooSession::RaiseContact(const ContactRecord& contact, ImEvent code) {
    // The code goes on a copy, so the caller's record, which may be a list entry, keeps its own.
    ContactRecord event(contact);
    event.code = code;
    host().Notify(event);
}

void YahooSession::RaiseServiceEvent(ImEvent code) { RaiseContact(ContactRecord(kYahoo), code); }

}  // namespace quillo
