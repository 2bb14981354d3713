// The scripted OSCAR service: accounts, sign-on on both servers, the SNAC dispatch and messages.
#include "tests/peers/oscar_peer.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/bytes/byte_reader.h"
#include "core/crypto/md5.h"
#include "tests/peers/oscar_peer_frames.h"
#include "tests/peers/oscar_peer_strict.h"

namespace quillo::peers {
namespace {

using namespace oscar;  // NOLINT(google-build-using-namespace)

constexpr uint8_t kRoast[] = {0xF3, 0x26, 0x81, 0xC4, 0x39, 0x86, 0xDB, 0x92,
                              0x71, 0xA3, 0xB9, 0xE6, 0x53, 0x7A, 0x95, 0x7C};
constexpr std::string_view kAolText = "AOL Instant Messenger (SM)";

// Returns the raw digest bytes, not hex, so the result can be fed into another digest or compared
// directly with a TLV value.
std::string Digest(std::string_view text) {
    const Md5Digest d = Md5Raw(text);
    return std::string(d.begin(), d.end());
}

// Reads the leading decimal digits: "1001" gives 1001, and a name that starts with a letter gives
// 0. The copy supplies the terminating null that strtoul needs.
uint32_t Number(std::string_view login) {
    return static_cast<uint32_t>(std::strtoul(std::string(login).c_str(), nullptr, 10));
}

}  // namespace

OscarPeer::Client::Client(OscarPeer& peer, bool main_server)
    : peer_(peer), main_server_(main_server) {
    // The service speaks first, so output is waiting as soon as the client is accepted.
    Send(1, U32(1));
}

void OscarPeer::Client::Send(uint8_t channel, std::string_view body) {
    // Every outgoing frame is numbered here. Appending to output_ by another route would leave it
    // out of the sequence.
    output_ += Flap(channel, body, sequence_++);
}

std::string OscarPeer::Client::TakeOutput() {
    // While the sign-on delay runs, everything queued stays in output_, including frames added
    // later. It then leaves in one piece, so the caller has to ask again after an empty result.
    if (held_until_) {
        if (std::chrono::steady_clock::now() < *held_until_) return {};
        held_until_.reset();
    }
    return std::exchange(output_, {});
}

// Input may arrive in pieces of any size: it collects in input_, and the loop hands on each
// complete frame, several per call if they are there.
void OscarPeer::Client::Receive(std::string_view bytes) {
    input_.append(bytes);
    while (input_.size() >= 6) {
        if (static_cast<uint8_t>(input_[0]) != 0x2A) {
            // Drops one byte at a time until the next 0x2A, so a run of three stray bytes records
            // three failures.
            peer_.Fail("bytes outside a frame");
            input_.erase(0, 1);
            continue;
        }
        const ByteReader r(input_);
        const uint16_t length = *r.U16Be(4);
        // An incomplete frame stays in the buffer with its header, which is read again on the next
        // call. A length of 10 needs 16 bytes in all.
        if (input_.size() < 6u + length) return;
        const uint8_t channel = *r.U8(1);
        const uint16_t sequence = *r.U16Be(2);
        if (sequence != next_received_sequence_)
            peer_.Fail("frame sequence " + std::to_string(sequence) + " where " +
                       std::to_string(next_received_sequence_) + " was due");
        // The expected number follows the one received, so a single gap is reported once: if 5 was
        // due and 7 came, 8 is due next. The cast wraps 65535 to 0.
        next_received_sequence_ = static_cast<uint16_t>(sequence + 1);
        // The body is copied out before the erase shifts the buffer under it.
        const std::string body = input_.substr(6, length);
        input_.erase(0, 6u + length);
        OnFrame(channel, body);
    }
}

void OscarPeer::Client::OnFrame(uint8_t channel, const std::string& body) {
    // Frames that follow a close in the same input are still taken apart by Receive but have no
    // effect.
    if (closed_) return;
    switch (channel) {
        case 1:
            OnSignOn(body);
            break;
        case 2:
            OnSnac(body);
            break;
        case 4:
            // Set before SignedOff runs, so Online no longer finds this client during that call.
            closed_ = true;
            peer_.SignedOff(*this);
            break;
        case 5:
            ++keep_alives_;
            break;
        default:
            peer_.Fail("frame on channel " + std::to_string(channel));
    }
}

void OscarPeer::Client::OnSignOn(const std::string& body) {
    if (body.substr(0, 4) != U32(1)) return peer_.Fail("sign-on frame without version 1");
    // Such a client sends its login as family 0x17 SNACs, which OnSnac handles.
    if (body.size() == 4) return;  // the AOL client's hello
    const auto tlvs = ReadTlvs(body, 4);
    if (main_server_) {
        const auto cookie = tlvs.find(0x06);
        // No record of issued cookies is kept. Each account's cookie is computed again and
        // compared, and the match tells whose connection this is.
        for (const auto& [login, account] : peer_.accounts_) {
            if (cookie != tlvs.end() && cookie->second == peer_.CookieFor(login)) {
                // A non-empty login_ is what lets OnSnac accept families other than 0x17 on this
                // connection.
                login_ = login;
                if (peer_.sign_on_delay_.count() > 0)
                    held_until_ = std::chrono::steady_clock::now() + peer_.sign_on_delay_;
                // Names the families, apart from the login family 0x17, that OnSnac has cases for.
                // A family added there belongs in this list too.
                Send(2, SnacBody(0x01, 0x03,
                                 U16(1) + U16(2) + U16(3) + U16(4) + U16(0x13) + U16(0x15)));
                return;
            }
        }
        peer_.Fail("unknown cookie");
        closed_ = true;
        return;
    }
    const auto login = tlvs.find(0x01);
    const auto roasted = tlvs.find(0x02);
    if (login == tlvs.end() || roasted == tlvs.end())
        return peer_.Fail("ICQ login without login or password");
    // Set before the password is checked, because the refusal carries the login name as well.
    login_ = NormaliseName(login->second);
    const Account* account = peer_.Find(login_);
    std::string password = roasted->second;
    // XOR with the same key bytes undoes itself, so this pass turns the roasted value back into
    // the plain password.
    for (size_t i = 0; i < password.size(); ++i)
        password[i] = static_cast<char>(password[i] ^ kRoast[i % 15]);
    // An account not marked icq is refused here even with the right password, just as the digest
    // login refuses an ICQ account.
    const bool ok = account != nullptr && account->icq && password == account->password &&
                    tlvs.count(0x03) == 1 && tlvs.at(0x03) == "ICQBasic";
    SendLoginReply(ok, true);
}

// Both login styles get the same TLVs: the name, then either the main server's address and cookie
// or an error code. Only the wrapping differs, a bare channel 4 frame for ICQ and a SNAC for the
// other.
void OscarPeer::Client::SendLoginReply(bool ok, bool icq) {
    std::string tlvs = Tlv(0x01, login_);
    tlvs += ok ? Tlv(0x05, peer_.main_address_) + Tlv(0x06, peer_.CookieFor(login_))
               : Tlv(0x08, U16(5));
    if (icq) {
        Send(4, tlvs);
    } else {
        Send(2, SnacBody(0x17, 0x03, tlvs));
    }
    // The refusal is already in output_, and TakeOutput still hands it out after the close.
    if (!ok) closed_ = true;
}

void OscarPeer::Client::OnSnac(const std::string& body) {
    if (const std::string problem = CheckClientSnac(body); !problem.empty()) {
        peer_.Fail("malformed " + problem);
        closed_ = true;
        return;
    }
    const ByteReader r(body);
    const uint16_t family = r.U16Be(0).value_or(0);
    const uint16_t subtype = r.U16Be(2).value_or(0);
    // Packs both numbers into one switch value: family 0x0013 with subtype 0x0005 becomes
    // 0x00130005.
    const uint32_t kind = uint32_t{family} << 16 | subtype;
    // Everything past the login needs a main-server connection that showed its cookie.
    if (family != 0x17 && login_.empty()) return peer_.Fail("SNAC before the cookie");
    switch (kind) {
        // This request must come before 0x00170002, which checks the digest against the key_ and
        // login_ stored here.
        case 0x00170006: {
            const auto tlvs = ReadTlvs(body, 10);
            login_ = NormaliseName(tlvs.count(1) ? tlvs.at(1) : "");
            key_ = "key-" + login_;
            Send(2, SnacBody(0x17, 0x07, U16(static_cast<uint16_t>(key_.size())) + key_));
            return;
        }
        case 0x00170002: {
            const auto tlvs = ReadTlvs(body, 10);
            const Account* account = peer_.Find(login_);
            // The expected value is the digest of the key, the raw digest of the password and the
            // fixed text, joined in that order. A change to any part or to the order refuses every
            // such login.
            const bool ok =
                account != nullptr && !account->icq && tlvs.count(0x25) == 1 &&
                tlvs.at(0x25) == Digest(key_ + Digest(account->password) + std::string(kAolText));
            SendLoginReply(ok, false);
            return;
        }
        case 0x00010017:
            // Returns the client's own version list, the part after the ten-byte SNAC header, and
            // so agrees to whatever it asked for.
            Send(2, SnacBody(0x01, 0x18, body.substr(10)));
            if (peer_.message_of_the_day_) Send(2, SnacBody(0x01, 0x13, U16(4)));
            return;
        case 0x00010006:
            Send(2, SnacBody(0x01, 0x07, U16(0)));
            // The service checks the client right after handing out the rates.
            Send(2, SnacBody(0x01, 0x02));
            return;
        case 0x00010020:
            return OnClientCheck(body);
        case 0x00130005: {
            const Account* account = peer_.Find(login_);
            if (account == nullptr) return;
            for (const std::string& packet : account->list.Packets(peer_.list_packet_items_))
                Send(2, packet);
            return;
        }
        case 0x00130008:
        case 0x00130009:
        case 0x0013000A:
            return OnListChange(subtype, body);
        case 0x00130018:
            return OnAuthorisationRequest(body);
        case 0x0013001A:
            return OnAuthorisationAnswer(body);
        case 0x00130011:
            // The exchange sets the flag and yields its old value in one step. A second start is
            // reported, and the edit stays open.
            if (std::exchange(edit_open_, true))
                peer_.Fail("an edit start of " + login_ + " while its last edit is still open");
            return;
        case 0x00130012: {
            if (!std::exchange(edit_open_, false))
                peer_.Fail("an edit end of " + login_ + " without an edit start");
            ++peer_.edit_ends_;
            const Account* account = peer_.Find(login_);
            // Membership is checked only when an edit ends, so a list that is inconsistent between
            // start and end is not reported.
            const std::string problems =
                account != nullptr ? account->list.CheckMembers() : std::string();
            if (!problems.empty()) peer_.Fail("after the edit of " + login_ + ": " + problems);
            return;
        }
        case 0x00010002:
            return FinishSignOn();
        case 0x0001001E:
            return OnStatus(body);
        case 0x00020004:
            return OnLocation(body);
        case 0x00020005:
            return OnUserInfoRequest(body);
        case 0x00030004:
            return OnClientSideAdd(body);
        case 0x00150002:
            return OnOfflineCommand(body);
        case 0x00040006:
            return OnMessage(body);
        case 0x00040014:
            return OnTyping(body);
        case 0x0004000B:
            ++peer_.acknowledgements_;
            return;
        default:
            return;  // requests this service answers with silence
    }
}

void OscarPeer::Client::OnClientCheck(const std::string& body) {
    // Compares everything after the ten-byte header, a two-byte length of 16 and then the digest,
    // so surplus bytes fail too.
    if (body.substr(10) != U16(16) + Digest("")) peer_.Fail("client check answered wrongly");
}

void OscarPeer::Client::FinishSignOn() {
    // From here Online finds this connection, which makes it a target for messages and typing
    // notices.
    signed_in_ = true;
    Account* account = peer_.Find(login_);
    if (account == nullptr) return;
    for (const std::string& body : account->after_sign_on) Send(2, body);
    // Cleared once sent, so the next sign-on does not repeat these notices.
    account->after_sign_on.clear();
    peer_.SignedOn(*this);
}

void OscarPeer::Client::OnOfflineCommand(const std::string& body) {
    const ByteReader r(body);
    const uint16_t command = r.U16Le(20).value_or(0);
    Account* account = peer_.Find(login_);
    if (account == nullptr) return;
    if (command == 60) {
        // Sending does not remove the messages. They stay stored until command 62, so a client
        // that leaves in between gets them again at its next request.
        for (const std::string& message : account->offline) Send(2, message);
        Send(2, OfflineEndBody(Number(login_)));
    } else if (command == 62) {
        ++peer_.offline_deletes_;
        // SignOnSettled reports this flag, so it holds only once the client has asked for the
        // deletion.
        offline_deleted_ = true;
        account->offline.clear();
    }
}

// Takes the text out for the test's record and passes the sender's TLV on unchanged. The
// recipient's name starts at offset 21, so for "1001" the TLVs begin at 25.
void OscarPeer::Client::OnMessage(const std::string& body) {
    const ByteReader r(body);
    const auto cookie = r.Text(10, 8);
    const auto channel = r.U16Be(18);
    const auto length = r.U8(20);
    if (!cookie || !channel || !length || !r.Has(21, *length))
        return peer_.Fail("short message frame");
    const std::string to = NormaliseName(*r.Text(21, *length));
    const auto tlvs = ReadTlvs(body, 21u + *length);
    std::string text;
    std::string relay;
    if (*channel == 1 && tlvs.count(0x02)) {
        const std::string& v = tlvs.at(0x02);
        const ByteReader m(v);
        // Skips the first fragment, a four-byte header plus its length. With a length of 1 the
        // second fragment starts at 5, its length n is at 7 and the text at 13. n also counts the
        // four bytes before the text, so n = 9 means five characters.
        const size_t fragment = 4 + m.U16Be(2).value_or(0);
        const uint16_t n = m.U16Be(fragment + 2).value_or(0);
        text = n >= 4 ? std::string(m.Text(fragment + 8, n - 4u).value_or("")) : "";
        relay = Tlv(0x02, v);
    } else if (*channel == 2 && tlvs.count(0x05)) {
        const std::string& rendezvous = tlvs.at(0x05);
        if (rendezvous.size() < 2 + 8 + 16) return peer_.Fail("rendezvous shorter than its header");
        // A wrong header is recorded, but the message is still read and relayed.
        if (rendezvous.substr(0, 2) != U16(0) || rendezvous.substr(2, 8) != *cookie ||
            rendezvous.substr(10, 16) != kServerRelayCap)
            peer_.Fail(
                "rendezvous header without the request, the cookie or the server-relay capability");
        const auto inner = ReadTlvs(rendezvous, 2 + 8 + 16);
        if (!inner.count(0x2711)) return peer_.Fail("rendezvous without data");
        const ByteReader m(inner.at(0x2711));
        // The length is little-endian, unlike the TLV fields around it, and counts one closing
        // byte that is left out: n = 6 gives five characters from offset 53.
        const uint16_t n = m.U16Le(51).value_or(0);
        text = n >= 1 ? std::string(m.Text(53, n - 1u).value_or("")) : "";
        relay = Tlv(0x05, rendezvous);
    } else {
        return peer_.Fail("message without text");
    }
    // Recorded before the recipient is looked up, so relayed_ also holds messages that are then
    // stored or refused.
    peer_.relayed_.push_back({login_, to, *channel, text});
    // A message that asks for it is acknowledged once the service has taken it; one it cannot
    // deliver nor store comes back as an error (0x0004: the recipient is not logged in).
    const std::string ack =
        SnacBody(0x04, 0x0C, std::string(*cookie) + U16(*channel) + ShortString(to));
    // An online recipient gets the same cookie and channel under the sender's screen name. The
    // sender gets an acknowledgement only if it included TLV 0x03.
    if (Client* target = peer_.Online(to)) {
        target->Send(2, IncomingHeader(*cookie, *channel, peer_.ScreenName(login_)) + relay);
        if (tlvs.count(0x03)) Send(2, ack);
    } else if (Account* account = peer_.Find(to);
               account != nullptr && account->icq && *channel == 1 && tlvs.count(0x06)) {
        // Only the extracted text is stored, with the sender as a number, so a sender whose name
        // starts with a letter is stored as 0.
        peer_.QueueOfflineMessage(to, Number(login_), text);
        if (tlvs.count(0x03)) Send(2, ack);
    } else {
        // Repeats the request id from offset 6, which lets the client match the error to its
        // message.
        Send(2, SnacBody(0x04, 0x01, U16(0x0004), r.U32Be(6).value_or(0)));
    }
}

void OscarPeer::Client::OnTyping(const std::string& body) {
    const ByteReader r(body);
    const auto length = r.U8(20);
    if (!length || !r.Has(21, *length + 2u)) return peer_.Fail("short typing notification");
    const std::string to = NormaliseName(*r.Text(21, *length));
    // Counted even when the recipient is offline and the notice goes nowhere.
    ++peer_.typing_notices_;
    // The ten bytes of cookie and channel and the two bytes after the name are copied as sent.
    // Only the name changes, from the recipient's to the sender's.
    if (Client* target = peer_.Online(to))
        target->Send(2, SnacBody(0x04, 0x14,
                                 body.substr(10, 10) + ShortString(peer_.ScreenName(login_)) +
                                     body.substr(21 + *length, 2)));
}

void OscarPeer::AddAccount(const std::string& login, std::string password, bool icq) {
    Account account;
    account.screen_name = login;
    account.password = std::move(password);
    account.icq = icq;
    // The normalised name is the key, while screen_name keeps the spelling given. Adding the same
    // login again replaces the whole account, with its list and queued messages.
    accounts_[NormaliseName(login)] = std::move(account);
}

void OscarPeer::RequireAuthorisation(std::string_view login) {
    if (Account* a = Find(NormaliseName(login))) a->needs_authorisation = true;
}

OscarPeerList* OscarPeer::ListOf(std::string_view login) {
    Account* a = Find(NormaliseName(login));
    return a != nullptr ? &a->list : nullptr;
}

const OscarPeerList* OscarPeer::ListOf(std::string_view login) const {
    // Casting const away lets both overloads share one lookup. The other overload changes nothing,
    // and the result is const again.
    return const_cast<OscarPeer*>(this)->ListOf(login);
}

void OscarPeer::QueueOfflineMessage(const std::string& to, uint32_t from_number,
                                    const std::string& text) {
    // The finished body waits until the client sends offline command 60. For an unknown login
    // nothing is stored.
    if (Account* a = Find(NormaliseName(to)))
        a->offline.push_back(OfflineMessageBody(Number(to), from_number, text));
}

void OscarPeer::QueueMissedNotice(const std::string& to, const std::string& from) {
    // Goes out in FinishSignOn, so for a client already signed in it waits until the next sign-on.
    if (Account* a = Find(NormaliseName(to))) a->after_sign_on.push_back(MissedMessagesBody(from));
}

void OscarPeer::QueueSystemMessage(const std::string& to, const std::string& text) {
    if (Account* a = Find(NormaliseName(to)))
        a->after_sign_on.push_back(IncomingHeader("SYSTEM01", 1, "aolsystemmsg") +
                                   PlainMessageTlv(text));
}

std::unique_ptr<OscarPeer::Client> OscarPeer::Accept(bool main_server) {
    auto client = std::make_unique<Client>(*this, main_server);
    // The caller owns the client and this list holds a bare pointer, so Forget has to remove it
    // before the client is destroyed.
    clients_.push_back(client.get());
    return client;
}

void OscarPeer::Forget(const Client* client) {
    const auto it = std::find(clients_.begin(), clients_.end(), client);
    if (it == clients_.end()) return;
    // Runs while the client is still listed and intact. A client unknown to the list is ignored,
    // so forgetting twice does no harm.
    SignedOff(**it);
    clients_.erase(it);
}

bool OscarPeer::SignedIn(std::string_view login) const {
    return Online(NormaliseName(login)) != nullptr;
}

bool OscarPeer::SignOnSettled(std::string_view login) const {
    const Client* c = Online(NormaliseName(login));
    return c != nullptr && c->offline_deleted_;
}

std::optional<uint32_t> OscarPeer::StatusOf(std::string_view login) const {
    const Client* c = Online(NormaliseName(login));
    // An empty result means offline, which keeps it apart from a status of 0.
    return c != nullptr ? std::optional<uint32_t>(c->status_) : std::nullopt;
}

std::string OscarPeer::AwayTextOf(std::string_view login) const {
    const Client* c = Online(NormaliseName(login));
    return c != nullptr ? c->away_text_ : std::string();
}

bool OscarPeer::EditOpen(std::string_view login) const {
    const Client* c = Online(NormaliseName(login));
    return c != nullptr && c->edit_open_;
}

int OscarPeer::KeepAlivesOf(std::string_view login) const {
    const Client* c = Online(NormaliseName(login));
    return c != nullptr ? c->keep_alives_ : 0;
}

// Expects a name already normalised, as the keys are. Callers that take a name from a test or a
// client normalise it first.
OscarPeer::Account* OscarPeer::Find(std::string_view login) {
    auto it = accounts_.find(login);
    return it == accounts_.end() ? nullptr : &it->second;
}

const OscarPeer::Account* OscarPeer::Find(std::string_view login) const {
    return const_cast<OscarPeer*>(this)->Find(login);
}

OscarPeer::Client* OscarPeer::Online(std::string_view login) const {
    // The login connection and the main connection both carry the login name. signed_in_ tells
    // them apart, since it is set only in FinishSignOn.
    for (Client* c : clients_)
        if (c->signed_in_ && !c->closed_ && c->login_ == login) return c;
    return nullptr;
}

std::string OscarPeer::CookieFor(std::string_view login) const {
    std::string cookie = "cookie:" + std::string(login);
    // Brings every cookie to 256 bytes: for "1001", 11 characters and 245 fill marks. The name
    // stays inside, so cookies of different accounts differ as long as names fit in 249
    // characters.
    cookie.resize(256, '#');
    return cookie;
}

std::string OscarPeer::ScreenName(std::string_view login) const {
    const Account* a = Find(login);
    return a != nullptr ? a->screen_name : std::string(login);
}

}  // namespace quillo::peers
