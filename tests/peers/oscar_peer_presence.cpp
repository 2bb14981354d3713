// The scripted OSCAR service: what clients announce of themselves, and the arrivals, changes and
// departures their watchers are told, and the user information (away texts) they ask for.
#include "core/bytes/byte_reader.h"
#include "tests/peers/oscar_peer.h"
#include "tests/peers/oscar_peer_frames.h"

namespace quillo::peers {
namespace {

using namespace oscar;  // NOLINT(google-build-using-namespace)

constexpr uint16_t kInvisibleBit = 0x0100;
constexpr uint16_t kIcqUserClass = 0x0050;
constexpr uint16_t kAolUserClass = 0x0010;
constexpr uint16_t kAolAwayClass = 0x0020;
constexpr uint32_t kSignOnTime = 0x4A000000;
constexpr uint16_t kAwayTextRequest = 3;

}  // namespace

// The bit may stand beside other status bits, so the test masks it out: 0x0100 and 0x0102 both
// count as invisible.
bool OscarPeer::Client::Invisible() const { return (status_ & kInvisibleBit) != 0; }

void OscarPeer::Client::OnStatus(const std::string& body) {
    const auto tlvs = ReadTlvs(body, 10);
    // A packet without TLV 6 leaves the last status in force, so a client can send its TLV 12
    // alone. The size check comes first because the read below is dereferenced without a test and
    // needs four bytes.
    if (const auto status = tlvs.find(0x0006); status != tlvs.end()) {
        if (status->second.size() != 4)
            return peer_.Fail("status TLV of " + std::to_string(status->second.size()) + " bytes");
        status_ = *ByteReader(status->second).U32Be(0);
    }
    if (const auto dc = tlvs.find(0x000C); dc != tlvs.end()) dc_block_ = dc->second;
    peer_.PresenceChanged(*this);
}

void OscarPeer::Client::OnLocation(const std::string& body) {
    const auto tlvs = ReadTlvs(body, 10);
    if (const auto caps = tlvs.find(0x0005); caps != tlvs.end()) {
        if (caps->second.size() % 16 != 0) peer_.Fail("capabilities that are not 16 bytes each");
        capabilities_ = caps->second;
    }
    // An absent TLV keeps the stored value, while an away text sent empty replaces it.
    // PresenceBody takes an empty text to mean the client is not away.
    if (const auto type = tlvs.find(0x0003); type != tlvs.end()) away_type_ = type->second;
    if (const auto text = tlvs.find(0x0004); text != tlvs.end()) away_text_ = text->second;
    peer_.PresenceChanged(*this);
}

void OscarPeer::Client::OnUserInfoRequest(const std::string& body) {
    const ByteReader r(body);
    const uint16_t type = r.U16Be(10).value_or(0);
    const uint8_t length = r.U8(12).value_or(0);
    const auto name = r.Text(13, length);
    if (!name) return peer_.Fail("user information request that does not fit");
    const Client* subject = peer_.Online(NormaliseName(*name));
    // An invisible subject gets the same answer as one who is signed off, so the request does not
    // reveal that the client is online.
    if (subject == nullptr || !peer_.Visible(*subject)) {
        Send(2, SnacBody(0x02, 0x01, U16(0x0004)));  // not signed on
        return;
    }
    Send(2, peer_.PresenceBody(*subject, 0x02, 0x06, type == kAwayTextRequest));
}

void OscarPeer::Client::OnClientSideAdd(const std::string& body) {
    const ByteReader r(body);
    for (size_t at = 10; r.Has(at, 1);) {
        const uint8_t length = *r.U8(at);
        const auto name = r.Text(at + 1, length);
        if (!name) return peer_.Fail("client-side list entry that does not fit");
        const std::string id = NormaliseName(*name);
        // Taken before the insert, since Watches would be true for the name afterwards. A name
        // that is repeated or already on the server-side list therefore brings no second arrival.
        const bool watched_before = peer_.Watches(*this, id);
        client_side_.insert(id);
        peer_.StartedWatching(*this, watched_before, id);
        at += 1u + length;
    }
}

bool OscarPeer::Visible(const Client& client) const {
    return client.signed_in_ && !client.closed_ && !client.Invisible();
}

// Either source is enough: the account's server-side list, where a contact still awaiting
// authorisation does not count, or the names added for this connection. Those are stored
// normalised and compared exactly, so login must be normalised too.
bool OscarPeer::Watches(const Client& watcher, std::string_view login) const {
    const Account* account = Find(watcher.login_);
    return (account != nullptr && account->list.Watches(login)) ||
           watcher.client_side_.count(std::string(login)) != 0;
}

std::string OscarPeer::PresenceBody(const Client& subject, uint16_t family, uint16_t subtype,
                                    bool with_away_text) const {
    const Account* account = Find(subject.login_);
    const bool icq = account != nullptr && account->icq;
    const uint16_t user_class =
        icq ? kIcqUserClass
            : static_cast<uint16_t>(kAolUserClass |
                                    (subject.away_text_.empty() ? 0 : kAolAwayClass));
    std::string tlvs = Tlv(0x0001, U16(user_class));
    // Starts at 1 for the class TLV above; add raises it with each TLV it appends, as the count
    // must match the block. An ICQ subject without a direct-connection block or capabilities gets
    // class, status, address and sign-on time, so 4.
    uint16_t count = 1;
    const auto add = [&](uint16_t type, std::string_view value) {
        tlvs += Tlv(type, value);
        ++count;
    };
    if (icq) {
        add(0x0006, U32(subject.status_));
        add(0x000A, Bytes({127, 0, 0, 1}));
        if (!subject.dc_block_.empty()) add(0x000C, subject.dc_block_);
    }
    if (!subject.capabilities_.empty()) add(0x000D, subject.capabilities_);
    add(0x0003, U32(kSignOnTime));
    std::string body = ShortString(ScreenName(subject.login_)) + U16(0) + U16(count) + tlvs;
    // The away TLVs follow the counted block and are left out of count.
    if (with_away_text && !subject.away_text_.empty())
        body += Tlv(0x0003, subject.away_type_) + Tlv(0x0004, subject.away_text_);
    return SnacBody(family, subtype, body);
}

std::string OscarPeer::DepartureBody(const Client& subject) const {
    return SnacBody(0x03, 0x0C, ShortString(ScreenName(subject.login_)) + U16(0) + U16(0));
}

// Compares the new arrival body with the one watchers last received and sends only a difference.
// An empty string stands for not visible: going invisible turns a body into an empty string and
// sends a departure, while a client invisible from the start compares empty with empty and tells
// nobody. Swapping one away text for another is also silent, because the body is built without the
// text.
void OscarPeer::PresenceChanged(Client& subject) {
    if (!subject.signed_in_) return;
    const std::string now =
        Visible(subject) ? PresenceBody(subject, 0x03, 0x0B, false) : std::string();
    if (now == subject.presence_sent_) return;
    const std::string told = now.empty() ? DepartureBody(subject) : now;
    for (Client* c : clients_)
        if (c != &subject && c->signed_in_ && !c->closed_ && Watches(*c, subject.login_))
            c->Send(2, told);
    subject.presence_sent_ = now;
}

// Call it after the watcher's list has changed, with watched_before read before the change. Only a
// step from not watching to watching passes, and a subject who is offline or invisible sends
// nothing yet; its own PresenceChanged tells the watcher later.
void OscarPeer::StartedWatching(Client& watcher, bool watched_before, std::string_view login) {
    if (watched_before || !watcher.signed_in_ || !Watches(watcher, login)) return;
    const Client* subject = Online(login);
    if (subject != nullptr && Visible(*subject))
        watcher.Send(2, PresenceBody(*subject, 0x03, 0x0B, false));
}

// signed_in_ must already be set, or PresenceChanged returns at once. The first call tells the
// others about the client, the loop tells the client about those already visible.
void OscarPeer::SignedOn(Client& client) {
    PresenceChanged(client);
    for (const Client* c : clients_)
        if (c != &client && Visible(*c) && Watches(client, c->login_))
            client.Send(2, PresenceBody(*c, 0x03, 0x0B, false));
}

void OscarPeer::SignedOff(Client& client) {
    if (!client.signed_in_) return;
    // An empty presence_sent_ means watchers see the client as offline already, so no departure is
    // due.
    if (!client.presence_sent_.empty()) {
        const std::string departure = DepartureBody(client);
        for (Client* c : clients_)
            if (c != &client && c->signed_in_ && !c->closed_ && Watches(*c, client.login_))
                c->Send(2, departure);
    }
    // Cleared so that a stale body cannot suppress a later arrival; the flag makes a second call
    // return at once.
    client.presence_sent_.clear();
    client.signed_in_ = false;
}

}  // namespace quillo::peers
