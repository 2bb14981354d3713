// Plays a scripted Yahoo server over one accepted loopback connection.
#pragma once

#include <functional>

#include "tests/peers/peer_connection.h"
#include "tests/peers/ymsg_peer.h"

namespace quillo::peers {

// Moves bytes between the connection and the script until done(server) holds. Fails (with the
// reason kept by the connection) when the client closes first, when time runs out, or when the
// script found something the client did wrong.
bool ServeYmsg(PeerConnection& connection, YmsgScriptedServer& server,
               const std::function<bool(const YmsgScriptedServer&)>& done,
               int timeout_ms = 4 * kPeerTimeoutMs);

}  // namespace quillo::peers
