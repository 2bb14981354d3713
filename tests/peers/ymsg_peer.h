// A scripted Yahoo messaging server: it checks the client's login bytes (start of login,
// challenge request, both answers and their session ids), signs the client in, and then plays
// what the test asks for: buddy lists cut across packets, presence, messages, sign-offs and the
// results of list changes. It works on bytes only; a transport (in-process or loopback TCP) moves
// them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/peers/ymsg_challenge_maker.h"
#include "tests/peers/ymsg_peer_packets.h"

namespace quillo::peers {

struct YmsgPeerScript {
    std::string login = "alice";
    std::string password = "secret";
    YmsgChallengePlan plan{{0x12, 0x34, 0x56, 0x78}, 3, 40};
    YmsgChallengeStyle style{};
    uint32_t session_id = 0x01020304;
    // Value of key 66 in the answer to an add request ("0" added, "1" error, "3" not found).
    std::string add_result = "0";
    bool answer_list_changes = true;
};

class YmsgScriptedServer {
  public:
    explicit YmsgScriptedServer(YmsgPeerScript script = {});

    // Bytes from the client, in any pieces.
    void Receive(std::string_view bytes);
    // Bytes for the client queued since the last call.
    std::string TakeOutput();

    // Runs once when the client's answers are accepted (before anything else is queued).
    std::function<void(YmsgScriptedServer&)> on_login;
    // Runs for every packet the client sends after its login.
    std::function<void(YmsgScriptedServer&, const YmsgPeerPacket&)> on_packet;

    // Packets for the client; the session id is the one of the challenge reply.
    void Push(uint16_t service, uint32_t status, const YmsgPeerPairs& pairs);
    void PushRaw(std::string bytes) { output_.append(bytes); }
    // The list text in buddy-list packets, cut after each given offset.
    void PushBuddyList(std::string_view list, const std::vector<size_t>& cuts = {});
    void PushPresence(std::string_view id, std::string_view yahoo_status,
                      std::optional<std::string_view> away_flag = std::nullopt,
                      std::optional<std::string_view> text = std::nullopt);
    void PushMessage(std::string_view from, std::string_view text);
    void PushContactSignOff(std::string_view id);
    // The server ends the login: service 2, status -1, no body.
    void PushServerSignOff();

    bool LoggedIn() const { return logged_in_; }
    bool Refused() const { return refused_; }
    // Everything the client did wrong, in words; empty when all was as the service expects.
    const std::vector<std::string>& Problems() const { return problems_; }
    // Every packet the client sent.
    const std::vector<YmsgPeerPacket>& Received() const { return received_; }
    // Packets of one service the client sent.
    std::vector<YmsgPeerPacket> ReceivedOf(uint16_t service) const;
    const YmsgPeerScript& script() const { return script_; }

  private:
    void Handle(const YmsgPeerPacket& packet);
    void CheckLoginAnswer(const YmsgPeerPacket& packet);
    void Expect(bool ok, std::string what);

    YmsgPeerScript script_;
    YmsgExpectedAnswers expected_;
    YmsgPeerReader reader_;
    std::string output_;
    std::vector<YmsgPeerPacket> received_;
    std::vector<std::string> problems_;
    bool challenged_ = false;
    bool logged_in_ = false;
    bool refused_ = false;
};

}  // namespace quillo::peers
