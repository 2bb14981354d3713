/*
 * Plays the server side of a login and session as a state machine fed with bytes. Receive cuts the
 * input into packets, records each and passes it to Handle, which checks it, queues replies in
 * output_ and calls the test's hooks. Departures from the expected conversation go to problems_
 * and do not stop it. The caller has to collect replies with TakeOutput, since nothing here sends
 * them.
 */
#include "tests/peers/ymsg_peer.h"

#include <utility>

namespace quillo::peers {
namespace {

constexpr uint32_t kLoginSessionId = 0x5A55AA56;

}  // namespace

// script_ is declared before expected_, so the answers are computed from the stored script and not
// from the moved-from argument.
YmsgScriptedServer::YmsgScriptedServer(YmsgPeerScript script)
    : script_(std::move(script)), expected_(ExpectedYmsgAnswers(script_.plan, script_.password)) {}

void YmsgScriptedServer::Receive(std::string_view bytes) {
    reader_.Feed(bytes);
    YmsgPeerPacket packet;
    while (reader_.Next(packet)) {
        received_.push_back(packet);
        Handle(packet);
    }
}

std::string YmsgScriptedServer::TakeOutput() { return std::exchange(output_, std::string()); }

std::vector<YmsgPeerPacket> YmsgScriptedServer::ReceivedOf(uint16_t service) const {
    std::vector<YmsgPeerPacket> out;
    for (const YmsgPeerPacket& p : received_)
        if (p.service == service) out.push_back(p);
    return out;
}

void YmsgScriptedServer::Expect(bool ok, std::string what) {
    if (!ok) problems_.push_back(std::move(what));
}

void YmsgScriptedServer::Push(uint16_t service, uint32_t status, const YmsgPeerPairs& pairs) {
    output_.append(YmsgPeerBytes(service, status, script_.session_id, pairs));
}

void YmsgScriptedServer::Handle(const YmsgPeerPacket& packet) {
    Expect(packet.signature == "YMSG", "signature is not YMSG");
    Expect(packet.version == 11, "protocol version is not 11");
    switch (packet.service) {
        case 76:
            Expect(packet.session_id == 0, "start of login carries a session id");
            Expect(packet.pairs.empty(), "start of login has a body");
            Push(76, 0, {});
            return;
        case 87:
            Expect(packet.session_id == 0, "challenge request carries a session id");
            Expect(packet.Value("1") == script_.login, "challenge request names another login");
            challenged_ = true;
            Push(87, 1,
                 {{"1", script_.login},
                  {"94", MakeYmsgChallenge(script_.plan, script_.style)},
                  {"13", "1"}});
            return;
        case 84:
            CheckLoginAnswer(packet);
            return;
        default:
            break;
    }
    // Anything but the three login services lands here. Before acceptance it is noted as a problem
    // and gets neither a reply nor the on_packet call.
    if (!logged_in_) {
        problems_.push_back("service " + std::to_string(packet.service) +
                            " before the login was accepted");
        return;
    }
    Expect(packet.session_id == script_.session_id,
           "service " + std::to_string(packet.service) + " carries another session id");
    // The reply echoes keys 7 and 65 of the request, empty if absent. It is queued before
    // on_packet runs, so packets the hook pushes follow it.
    if (script_.answer_list_changes && packet.service == 131) {
        Push(131, 1,
             {{"1", script_.login},
              {"7", packet.Value("7")},
              {"65", packet.Value("65")},
              {"66", script_.add_result}});
    } else if (script_.answer_list_changes && packet.service == 132) {
        Push(132, 1, {{"1", script_.login}, {"7", packet.Value("7")}, {"65", packet.Value("65")}});
    }
    if (on_packet) on_packet(*this, packet);
}

void YmsgScriptedServer::CheckLoginAnswer(const YmsgPeerPacket& packet) {
    Expect(challenged_, "login answer before the challenge");
    Expect(packet.session_id == kLoginSessionId,
           "login answer does not carry session id 0x5A55AA56");
    Expect(packet.Value("0") == script_.login && packet.Value("1") == script_.login,
           "login answer names another login");
    Expect(packet.Value("2") == "1", "login answer: key 2 is not 1");
    Expect(packet.Value("135") == "5, 6, 0, 1347", "login answer: wrong client version");
    Expect(packet.Value("148") == "300", "login answer: key 148 is not 300");
    // Wrong answers set refused_ without adding to problems_, so a test of a bad password can
    // still end with an empty list. The mismatches above are recorded but do not refuse the login.
    const bool answers_right =
        packet.Value("6") == expected_.plain && packet.Value("96") == expected_.crypt;
    if (!answers_right) {
        refused_ = true;
        Push(84, 0xFFFFFFFF, {});
        return;
    }
    // Set before the hook so that LoggedIn() is true inside it. Acceptance queues no packet
    // itself; what the client gets next is up to on_login.
    logged_in_ = true;
    if (on_login) on_login(*this);
}

void YmsgScriptedServer::PushBuddyList(std::string_view list, const std::vector<size_t>& cuts) {
    size_t from = 0;
    for (size_t cut : cuts) {
        // Skips offsets that would give an empty piece, go backwards or reach the end. For ten
        // bytes and cuts 4, 4, 12, 7 the pieces are 0-4, 4-7 and 7-10.
        if (cut <= from || cut >= list.size()) continue;
        Push(85, 5, {{"87", std::string(list.substr(from, cut - from))}});
        from = cut;
    }
    // The final piece has status 0 and key 88, the earlier ones status 5. An empty list still
    // sends this packet.
    Push(85, 0, {{"87", std::string(list.substr(from))}, {"88", ""}});
}

void YmsgScriptedServer::PushPresence(std::string_view id, std::string_view yahoo_status,
                                      std::optional<std::string_view> away_flag,
                                      std::optional<std::string_view> text) {
    YmsgPeerPairs pairs = {
        {"0", script_.login}, {"7", std::string(id)}, {"10", std::string(yahoo_status)}};
    // A missing optional leaves the pair out, while an empty string sends the key with an empty
    // value.
    if (away_flag) pairs.emplace_back("47", std::string(*away_flag));
    if (text) pairs.emplace_back("19", std::string(*text));
    pairs.emplace_back("13", "1");
    Push(yahoo_status == "0" ? 4 : 3, 0, pairs);
}

void YmsgScriptedServer::PushMessage(std::string_view from, std::string_view text) {
    Push(6, 1,
         {{"5", script_.login}, {"4", std::string(from)}, {"14", std::string(text)}, {"97", "1"}});
}

void YmsgScriptedServer::PushContactSignOff(std::string_view id) {
    Push(2, 0, {{"7", std::string(id)}, {"10", "0"}});
}

// Shares service 2 with PushContactSignOff; the status and the empty body set them apart.
void YmsgScriptedServer::PushServerSignOff() {
    output_.append(YmsgPeerBytesWithBody(2, 0xFFFFFFFF, script_.session_id, ""));
}

}  // namespace quillo::peers
