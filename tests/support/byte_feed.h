// Plays a server's bytes to a session's listener one at a time, as a connection made with chunk
// size 0 reports them.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/session/connection_listener.h"

namespace quillo::testing {

inline void FeedBytes(ConnectionListener& listener, std::string_view bytes) {
    for (char c : bytes) listener.OnByte(static_cast<uint8_t>(c));
}

// The same, stopping once stop turns true (the listener closed its link meanwhile).
inline void FeedBytes(ConnectionListener& listener, std::string_view bytes, const bool& stop) {
    for (char c : bytes) {
        if (stop) return;
        listener.OnByte(static_cast<uint8_t>(c));
    }
}

}  // namespace quillo::testing
