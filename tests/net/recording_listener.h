// A connection listener for tests that records every event, with optional reactions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/session/connection_listener.h"

namespace quillo::net {

struct RecordingListener : ConnectionListener {
    std::string received;
    std::vector<int32_t> pieces;  // lengths of the OnChunk calls
    std::vector<int32_t> closed;  // reasons of the OnClosed calls
    int connected = 0;
    std::vector<ConnectionFault> faults;  // of the OnFault calls

    std::function<void()> on_connected;
    std::function<void()> on_received;  // after every byte or piece

    void OnByte(uint8_t byte) override {
        received.push_back(static_cast<char>(byte));
        if (on_received) on_received();
    }
    int32_t OnChunk(StrView8 bytes) override {
        received.append(bytes.Sv());
        pieces.push_back(bytes.Length());
        if (on_received) on_received();
        return 0;
    }
    void OnConnected() override {
        ++connected;
        if (on_connected) on_connected();
    }
    void OnClosed(int32_t reason) override { closed.push_back(reason); }
    void OnFault(const ConnectionFault& fault) override { faults.push_back(fault); }
};

}  // namespace quillo::net
