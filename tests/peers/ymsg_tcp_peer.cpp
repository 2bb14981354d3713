/*
 * Alternates between reading the client's bytes, feeding them to the script and sending its
 * replies, until the test's condition holds. The script does not speak first: output queued before
 * the call goes out after the first read.
 */
#include "tests/peers/ymsg_tcp_peer.h"

#include <chrono>
#include <string>

namespace quillo::peers {

bool ServeYmsg(PeerConnection& connection, YmsgScriptedServer& server,
               const std::function<bool(const YmsgScriptedServer&)>& done, int timeout_ms) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done(server)) {
        if (!server.Problems().empty())
            return connection.Fail("YMSG: " + server.Problems().front());
        // One deadline covers the whole conversation, so a read may wait only for what is left of
        // it.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return connection.Fail("YMSG: the conversation did not reach its end in time");
        std::string received;
        if (!connection.ReadSome(received, static_cast<int>(left))) return false;
        server.Receive(received);
        const std::string answer = server.TakeOutput();
        if (!answer.empty() && !connection.Send(answer)) return false;
    }
    // The packet that satisfied done may also have recorded a problem, and the loop ended before
    // checking.
    return server.Problems().empty() || connection.Fail("YMSG: " + server.Problems().front());
}

}  // namespace quillo::peers
