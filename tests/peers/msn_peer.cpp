/*
 * Plays the server side of the MSN Messenger protocol in memory, for several clients at once.
 * Bytes given to a client's Receive are cut into commands, each is answered into that client's
 * output_, and TakeOutput fetches the answers. The clients share one MsnPeer, so a command from
 * one can also write into the output of others. Connections build on each other: XFR on a
 * notification connection issues the cookie that USR spends on the switchboard, and CAL issues the
 * one that ANS spends. Setting closed_ ends the handling of input, while output already written
 * can still be taken.
 */
#include "tests/peers/msn_peer.h"

#include <algorithm>
#include <utility>

namespace quillo::peers {
namespace {

constexpr std::string_view kCapabilities = "268435492";
constexpr std::string_view kTimestamps =
    "2005-08-31T05:59:34.6470000-07:00 2005-08-31T07:01:44.3470000-07:00";
constexpr std::string_view kPassportChallenge =
    "lc=1033,id=507,tw=40,fs=1,ru=http%3A%2F%2Fmessenger%2Emsn%2Ecom,ct=1062764229,kpp=1,kv=5,ver="
    "2.1.0173.1,"
    "tpf=43f8a4c8ed940c04e3740be46c4d1619";
// A challenge with its published answer for product id PROD0090YUAUV{2B.
constexpr std::string_view kChallenge = "13038318816579321232";
constexpr std::string_view kChallengeAnswer = "b01c13020e374d4fa20abfad6981b7a9";

// Keeps a name in one token, since commands are split at spaces: "a b" becomes "a%20b". Bytes from
// 0x80 up pass through unchanged.
std::string Encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: as a negative char, a byte from 0x80 up would pass the test
    // against the space and then index kHex below zero.
    for (unsigned char c : text) {
        if (c <= ' ' || c == '%' || c == '&' || c == '=' || c == '/' || c == '?' || c == ':' ||
            c == '@' || c == '#' || c == '<' || c == '>') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The result has at least one token, even for an empty line, so callers may read t[0] unchecked.
// Two spaces in a row give an empty token between them.
std::vector<std::string> Split(std::string_view line) {
    std::vector<std::string> tokens;
    size_t start = 0;
    for (;;) {
        const size_t space = line.find(' ', start);
        // For the last token space is npos; npos - start is still no less than what remains, and
        // substr cuts it to the end of the line.
        tokens.emplace_back(line.substr(start, space - start));
        if (space == std::string_view::npos) return tokens;
        start = space + 1;
    }
}

// A from beyond the last token gives an empty string, so callers can use it on commands that are
// too short.
std::string Join(const std::vector<std::string>& t, size_t from) {
    std::string out;
    for (size_t i = from; i < t.size(); ++i) out += (i > from ? " " : "") + t[i];
    return out;
}

std::string PsmOf(std::string_view payload) {
    const size_t open = payload.find("<PSM>");
    const size_t close = payload.find("</PSM>");
    // The 5 is the length of the opening tag. The last test covers a closing tag that comes first,
    // as in "</PSM><PSM>", where the length below would wrap around.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open + 5)
        return "";
    return std::string(payload.substr(open + 5, close - open - 5));
}

std::string PersonalPayload(std::string_view text) {
    return "<Data><PSM>" + std::string(text) + "</PSM><CurrentMedia></CurrentMedia></Data>";
}

// The index of the token that announces the payload length of a client command; 0 when none.
size_t LengthToken(const std::vector<std::string>& t) {
    // The token counts tested here keep the returned index within t, and 0 can mean none because
    // token 0 is the command word. With any other count the command is taken to have no payload.
    if (t[0] == "UUX" && t.size() == 3) return 2;
    if (t[0] == "QRY" && t.size() == 4) return 3;
    if (t[0] == "MSG" && t.size() == 4) return 3;
    return 0;
}

}  // namespace

MsnPeer::Client::~Client() { peer_.Forget(this); }

// Leaves output_ empty, so no byte is handed out twice.
std::string MsnPeer::Client::TakeOutput() { return std::exchange(output_, {}); }

void MsnPeer::Client::Send(std::string_view line) {
    output_ += line;
    output_ += "\r\n";
}

void MsnPeer::Client::Fail(const std::string& text) {
    peer_.Fail((login_.empty() ? "?" : login_) + ": " + text);
}

// Input may arrive cut at any point. Nothing is removed from input_ until a command is complete,
// so a line whose payload is still short is simply parsed again on the next call.
void MsnPeer::Client::Receive(std::string_view bytes) {
    input_.append(bytes);
    while (!closed_) {
        const size_t end = input_.find("\r\n");
        if (end == std::string::npos) return;
        const std::vector<std::string> t = Split(std::string_view(input_).substr(0, end));
        std::string payload;
        // Counts the line and its line break. For "UUX 5 10" end is 8 and used is 10; with the
        // payload of 10 the command needs 20 bytes in input_.
        size_t used = end + 2;
        if (const size_t at = LengthToken(t)) {
            const size_t length = static_cast<size_t>(std::strtoul(t[at].c_str(), nullptr, 10));
            if (input_.size() < used + length) return;
            payload = input_.substr(used, length);
            used += length;
        }
        // Removed before the command is handled; t and payload are copies, so they outlive the
        // erase. If the command sets closed_, the loop stops and whatever follows stays unread.
        input_.erase(0, used);
        OnLine(t, payload);
    }
}

void MsnPeer::Client::OnLine(const std::vector<std::string>& t, const std::string& payload) {
    // Every command but PNG and OUT counts 1, 2, 3 ... on its connection.
    if (t[0] != "PNG" && t[0] != "OUT") {
        // The counter goes by commands seen and does not adopt the client's number. After one
        // skipped id, as in 1, 2, 4, 5, the later ones are reported too. A wrong id is reported,
        // yet the command is still handled.
        const std::string expected = std::to_string(++last_id_);
        if (t.size() < 2 || t[1] != expected) Fail(t[0] + " should carry id " + expected);
    }
    if (port_ == Port::kSwitchboard)
        OnSwitchboardLine(t, payload);
    else
        OnNotificationLine(t, payload);
}

void MsnPeer::Client::OnNotificationLine(const std::vector<std::string>& t,
                                         const std::string& payload) {
    const std::string& word = t[0];
    // login_ is set by the first USR, so VER, CVR and that USR are not recorded; on each
    // connection the record starts with the command after it. Successive connections of one login
    // add to the same list.
    if (!login_.empty()) peer_.commands_[login_].push_back(word);
    if (!authenticated_ && word != "VER" && word != "CVR" && word != "USR") {
        Fail("command before the authentication: " + word);
        return;
    }
    const std::string id = t.size() > 1 ? t[1] : "";
    if (word == "VER") {
        const std::string versions = Join(t, 2);
        // The versions offered, not the port, decide whether this connection is treated as a
        // dispatch one; the CVR and USR checks below depend on it.
        dispatch_ = versions == "MSNP9 MSNP8 CVR0";
        if (!dispatch_ && versions != "MSNP11 MSNP10 CVR0") Fail("versions: " + versions);
        if (id != "1") Fail("VER with id " + id);
        Send("VER " + id + " " + versions.substr(0, versions.rfind(' ')) + " CVR0");
    } else if (word == "CVR") {
        // Token 9 is copied from the command itself, so any value passes there. It must be
        // present, though: without it the expected text ends in a space and the joined one does
        // not.
        const std::string expected = std::string(dispatch_ ? "0x0419" : "0x0409") +
                                     " winnt 5.1 i386 MSNMSGR 6.0.0602 MSMSGS " +
                                     (t.size() > 9 ? t[9] : "");
        if (Join(t, 2) != expected || id != "2") Fail("CVR: " + Join(t, 1));
        Send("CVR " + id + " 7.0.0813 7.0.0813 7.0.0813 http://download.test/ http://www.test/");
    } else if (word == "USR" && t.size() == 5 && t[2] == "TWN" && t[3] == "I") {
        login_ = t[4];
        if (id != "3") Fail("USR with id " + id);
        if (peer_.Find(login_) == nullptr) {
            Send("911 " + id);
            closed_ = true;
        } else if (dispatch_ && !peer_.answer_on_dispatch_) {
            Send("XFR " + id + " NS " + peer_.notification_address_ + " 0 127.0.0.1:1863");
            closed_ = true;
        } else if (!dispatch_ && peer_.redirect_first_ && !peer_.redirected_once_ &&
                   port_ == Port::kNotification) {
            // The flag belongs to the peer, not to the client or the account, so one sign-in is
            // redirected in the peer's life. The client's next connection then gets the challenge
            // instead of another XFR.
            peer_.redirected_once_ = true;
            Send("XFR " + id + " NS " + peer_.redirected_address_ + " U D");
        } else {
            Send("USR " + id + " TWN S " + std::string(kPassportChallenge));
        }
    } else if (word == "USR" && t.size() == 5 && t[2] == "TWN" && t[3] == "S") {
        const Account* account = peer_.Find(login_);
        // A dispatch connection fails here whatever its ticket. With answer_on_dispatch_ set it
        // gets as far as the challenge, but cannot become authenticated.
        if (dispatch_ || account == nullptr || t[4] != account->ticket) {
            Fail("ticket: " + t[4]);
            Send("911 " + id);
            closed_ = true;
            return;
        }
        authenticated_ = true;
        Send("USR " + id + " OK " + login_ + " " + Encode(account->name) + " 1 0");
        // Appended directly because Send would add a line break that the announced size does not
        // count, and the client would read it as the start of the next command.
        if (!peer_.profile_.empty())
            output_ += "MSG Hotmail Hotmail " + std::to_string(peer_.profile_.size()) + "\r\n" +
                       peer_.profile_;
    } else if (word == "SYN") {
        if (Join(t, 2) != kTimestamps) Fail("SYN: " + Join(t, 2));
        // Find can be dereferenced: a command other than VER, CVR and USR gets here after
        // authentication, which needs the account to exist.
        const Account& account = *peer_.Find(login_);
        // The totals come first, contacts before groups, and match the number of LST and LSG lines
        // that follow.
        Send("SYN " + id + " " + std::string(kTimestamps) + " " +
             std::to_string(account.contacts.size()) + " " + std::to_string(account.groups.size()));
        for (const Group& g : account.groups) Send("LSG " + Encode(g.name) + " " + g.id);
        for (const Contact& c : account.contacts) {
            // Empty fields are left out whole, prefix included, so the client has to tell them
            // apart by prefix. A contact with a name but no guid or groups gives "LST N=x F=y 3".
            std::string line = "LST N=" + c.id;
            if (!c.name.empty()) line += " F=" + Encode(c.name);
            if (!c.guid.empty()) line += " C=" + c.guid;
            line += " " + std::to_string(c.lists);
            if (!c.groups.empty()) line += " " + c.groups;
            Send(line);
        }
    } else if (word == "CHG") {
        if (t.size() != 4 || t[3] != kCapabilities) Fail("CHG: " + Join(t, 1));
        status_ = t.size() > 2 ? t[2] : "";
        Send("CHG " + id + " " + status_ + " " + std::string(kCapabilities));
        // The contacts' presence and the challenge are sent after the first CHG of a connection
        // only. From then on the client also receives broadcasts and can be called to a
        // switchboard.
        if (!announced_) {
            announced_ = true;
            peer_.AnnouncePresence(*this);
            if (peer_.challenge_) Send("CHL 0 " + std::string(kChallenge));
        }
        peer_.Broadcast(*this, "NLN " + status_ + " " + login_ + " " +
                                   Encode(peer_.Find(login_)->name) + " " +
                                   std::string(kCapabilities));
    } else if (word == "UUX") {
        // Rebuilds the payload around its own text and compares the two, so an additional element
        // or a different order is reported even when the text itself is found.
        const std::string expected = PersonalPayload(PsmOf(payload));
        if (payload != expected) Fail("UUX payload: " + payload);
        personal_message_ = PsmOf(payload);
        Send("UUX " + id + " 0");
        peer_.Broadcast(*this,
                        "UBX " + login_ + " " + std::to_string(payload.size()) + "\r\n" + payload);
    } else if (word == "QRY") {
        if (t[2] != "PROD0090YUAUV{2B" || t[3] != "32" || payload != kChallengeAnswer)
            Fail("QRY: " + Join(t, 1) + " " + payload);
        else
            peer_.answered_[login_] = true;
        // The reply goes out for a wrong answer as well; the difference shows in the reported
        // failure and in ChallengeAnswered.
        Send("QRY " + id);
    } else if (word == "PNG") {
        Send("QNG 50");
    } else if (word == "ADC" && t.size() >= 4) {
        // ADC and REM are answered without changing the account, so presence keeps following the
        // contacts it already has. An FL entry given by N= also gets a new guid, numbered across
        // all clients.
        std::string reply = "ADC " + id + " " + Join(t, 2);
        if (t[2] == "FL" && t[3].rfind("N=", 0) == 0)
            reply += " C=guid-" + std::to_string(peer_.next_guid_++);
        Send(reply);
    } else if (word == "REM" && t.size() == 4) {
        Send("REM " + id + " " + t[2] + " " + t[3]);
    } else if (word == "XFR" && t.size() == 3 && t[2] == "SB" &&
               !peer_.switchboard_refusal_.empty()) {
        // Tested ahead of the general XFR case, so while a refusal is set no cookie is issued.
        Send(peer_.switchboard_refusal_ + " " + id);
    } else if (word == "XFR" && t.size() == 3 && t[2] == "SB") {
        const std::string cookie = "sb." + std::to_string(peer_.next_cookie_++);
        peer_.sb_cookies_[cookie] = login_;
        Send("XFR " + id + " SB " + peer_.switchboard_address_ + " CKI " + cookie);
    } else if (word == "OUT") {
        closed_ = true;
    } else {
        Fail("unexpected: " + Join(t, 0));
    }
}

void MsnPeer::Client::OnSwitchboardLine(const std::vector<std::string>& t,
                                        const std::string& payload) {
    const std::string& word = t[0];
    const std::string id = t.size() > 1 ? t[1] : "";
    if (word == "USR" && t.size() == 4) {
        const auto cookie = peer_.sb_cookies_.find(t[3]);
        // The cookie must have been issued to the same login. It is erased once accepted, so a
        // second USR with it fails.
        if (cookie == peer_.sb_cookies_.end() || cookie->second != t[2]) {
            Fail("switchboard cookie " + t[3]);
            Send("911 " + id);
            closed_ = true;
            return;
        }
        login_ = t[2];
        peer_.sb_cookies_.erase(cookie);
        // An index is kept instead of a pointer because push_back may move the conversations.
        // Forget removes members but not conversations, so the index stays valid.
        conversation_ = static_cast<int>(peer_.conversations_.size());
        peer_.conversations_.push_back(Conversation{{this}, login_, "", "", ""});
        Send("USR " + id + " OK " + login_ + " " + Encode(peer_.Find(login_)->name));
    } else if (word == "CAL" && t.size() == 3 && conversation_ >= 0) {
        Client* invitee = peer_.Notification(t[2]);
        // The invitee must have sent its first CHG; being authenticated is not enough to be
        // called.
        if (invitee == nullptr || !invitee->announced_) {
            ++peer_.unreachable_calls_;
            Send("217 " + id);
            return;
        }
        Conversation& c = peer_.conversations_[static_cast<size_t>(conversation_)];
        c.invitee = t[2];
        // A conversation holds one open invitation: another CAL replaces the invitee and the
        // cookie, and the earlier cookie no longer matches.
        c.invitee_cookie = "ans." + std::to_string(peer_.next_cookie_++);
        // 31 characters for one conversation, 40 for the next.
        const std::string number = std::to_string(conversation_);
        const size_t length = conversation_ % 2 == 0 ? 31 : 40;
        // The number keeps the ids distinct, which the search in ANS relies on. Conversation 0
        // gets 29 letters, the dash and "0", 31 in all.
        c.session = std::string(length - number.size() - 1, 's') + "-" + number;
        const std::string& session = c.session;
        Send("CAL " + id + " RINGING " + session);
        invitee->Send("RNG " + session + " " + peer_.switchboard_address_ + " CKI " +
                      c.invitee_cookie + " " + login_ + " " + Encode(peer_.Find(login_)->name));
        ++peer_.invitations_;
    } else if (word == "ANS" && t.size() == 5) {
        size_t index = 0;
        while (index < peer_.conversations_.size() && peer_.conversations_[index].session != t[4])
            ++index;
        // The index test must come first: when no session matches, index equals the size and must
        // not be used to read an element.
        if (index >= peer_.conversations_.size() || peer_.conversations_[index].invitee != t[2] ||
            peer_.conversations_[index].invitee_cookie != t[3]) {
            Fail("ANS: " + Join(t, 1));
            Send("911 " + id);
            closed_ = true;
            return;
        }
        login_ = t[2];
        conversation_ = static_cast<int>(index);
        Conversation& c = peer_.conversations_[index];
        // A repeated ANS with the same cookie no longer matches.
        c.invitee_cookie.clear();
        Send("IRO " + id + " 1 1 " + c.caller + " " + Encode(peer_.Find(c.caller)->name) + " " +
             std::string(kCapabilities));
        Send("ANS " + id + " OK");
        for (Client* member : c.members)
            member->Send("JOI " + login_ + " " + Encode(peer_.Find(login_)->name) + " " +
                         std::string(kCapabilities));
        // Joined after the loop, so the newcomer gets no JOI about itself.
        c.members.push_back(this);
    } else if (word == "MSG" && t.size() == 4 && conversation_ >= 0) {
        if (t[2] != "U" && t[2] != "N" && t[2] != "A") Fail("MSG mode " + t[2]);
        if (t[2] == "A" && !peer_.refused_text_.empty() &&
            payload.find(peer_.refused_text_) != std::string::npos) {
            // A refused message is answered with NAK and reaches no other member. The text is
            // looked for in mode A only; U and N messages containing it are relayed.
            Send("NAK " + id);
            return;
        }
        if (!peer_.closing_text_.empty() &&
            payload.find(peer_.closing_text_) != std::string::npos) {
            closed_ = true;
            return;
        }
        // Held back is the acknowledgement, not the message: the other members still receive it,
        // and the sender is left waiting for its ACK.
        const bool held =
            !peer_.held_text_.empty() && payload.find(peer_.held_text_) != std::string::npos;
        if (t[2] == "A" && !held) {
            Send("ACK " + id);
            ++peer_.acknowledgements_;
        }
        for (Client* member : peer_.conversations_[static_cast<size_t>(conversation_)].members) {
            if (member == this) continue;
            member->output_ += "MSG " + login_ + " " + Encode(peer_.Find(login_)->name) + " " +
                               std::to_string(payload.size()) + "\r\n" + payload;
            // One entry per receiver, so a message to two other members is recorded twice.
            peer_.relayed_.push_back(Relayed{login_, member->login_, payload});
        }
    } else if (word == "BYE") {
        // A client that leaves says goodbye before its OUT.
    } else if (word == "OUT") {
        closed_ = true;
        // The BYE lines are sent for an OUT. A connection ended by the closing text or by
        // CloseSwitchboards goes without one.
        if (conversation_ >= 0) {
            for (Client* member : peer_.conversations_[static_cast<size_t>(conversation_)].members)
                if (member != this) member->Send("BYE " + login_);
        }
    } else {
        Fail("unexpected on the switchboard: " + Join(t, 0));
    }
}

void MsnPeer::AddAccount(std::string login, Account account) {
    accounts_[std::move(login)] = std::move(account);
}

void MsnPeer::SetAddresses(std::string notification, std::string redirected,
                           std::string switchboard) {
    notification_address_ = std::move(notification);
    redirected_address_ = std::move(redirected);
    switchboard_address_ = std::move(switchboard);
}

// The caller owns the client and the peer keeps a plain pointer to it. The client's destructor
// calls Forget, so clients must be destroyed before the peer.
std::unique_ptr<MsnPeer::Client> MsnPeer::Accept(Port port) {
    auto client = std::make_unique<Client>(*this, port);
    clients_.push_back(client.get());
    return client;
}

void MsnPeer::Forget(const Client* client) {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
    for (Conversation& c : conversations_)
        c.members.erase(std::remove(c.members.begin(), c.members.end(), client), c.members.end());
}

MsnPeer::Account* MsnPeer::Find(std::string_view login) {
    const auto it = accounts_.find(login);
    return it == accounts_.end() ? nullptr : &it->second;
}

// Closed connections are passed over, so a login counts as signed out as soon as closed_ is set,
// even while its client object still exists.
MsnPeer::Client* MsnPeer::Notification(std::string_view login) const {
    for (Client* c : clients_)
        if (c->port_ != Port::kSwitchboard && c->authenticated_ && !c->closed_ &&
            c->login_ == login)
            return c;
    return nullptr;
}

void MsnPeer::AnnouncePresence(Client& client) {
    const Account& account = *Find(client.login_);
    for (const Contact& contact : account.contacts) {
        // The lowest bit of lists decides whether presence is sent, here and in Broadcast: 3 has
        // it, 2 does not.
        if (!(contact.lists & 1)) continue;
        const Client* online = Notification(contact.id);
        // The status of a live connection wins over the one set in the account, which lets a
        // contact appear online without any client behind it.
        const std::string status =
            online != nullptr && online->announced_ ? online->status_ : contact.status;
        if (status.empty() || status == "FLN" || status == "HDN") continue;
        client.Send("ILN 0 " + status + " " + contact.id + " " + Encode(contact.name) + " " +
                    std::string(kCapabilities));
        const std::string psm =
            online != nullptr ? online->personal_message_ : contact.personal_message;
        const std::string payload = PersonalPayload(psm);
        client.output_ +=
            "UBX " + contact.id + " " + std::to_string(payload.size()) + "\r\n" + payload;
    }
}

// The receivers are chosen by their own contact lists, not by the sender's: a client hears of the
// change if its account lists the sender.
void MsnPeer::Broadcast(Client& from, const std::string& line) {
    for (Client* c : clients_) {
        if (c == &from || c->port_ == Port::kSwitchboard || !c->announced_ || c->closed_) continue;
        const Account* account = Find(c->login_);
        if (account == nullptr) continue;
        for (const Contact& contact : account->contacts) {
            if (contact.id == from.login_ && (contact.lists & 1)) {
                c->output_ += line + "\r\n";
                // Stops a contact listed twice from causing the same line twice.
                break;
            }
        }
    }
}

void MsnPeer::SignInElsewhere(std::string_view login) {
    if (Client* c = Notification(login)) {
        // Written before closing, so the client still finds the reason in its output. Nothing
        // happens for a login that is not signed in.
        c->Send("OUT OTH");
        c->closed_ = true;
    }
}

void MsnPeer::CloseSwitchboards() {
    for (Client* c : clients_)
        if (c->port_ == Port::kSwitchboard) c->closed_ = true;
}

bool MsnPeer::SignedIn(std::string_view login) const { return Notification(login) != nullptr; }

bool MsnPeer::ChallengeAnswered(std::string_view login) const {
    const auto it = answered_.find(login);
    return it != answered_.end() && it->second;
}

std::string MsnPeer::StatusOf(std::string_view login) const {
    const Client* c = Notification(login);
    // Empty both for a login that is not signed in and for one that has not yet sent a CHG.
    return c != nullptr ? c->status_ : "";
}

std::string MsnPeer::PersonalMessageOf(std::string_view login) const {
    const Client* c = Notification(login);
    return c != nullptr ? c->personal_message_ : "";
}

std::vector<std::string> MsnPeer::CommandsOf(std::string_view login) const {
    const auto it = commands_.find(login);
    return it != commands_.end() ? it->second : std::vector<std::string>{};
}

}  // namespace quillo::peers
