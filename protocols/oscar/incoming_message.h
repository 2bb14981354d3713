// Reading an incoming message SNAC (0x04, 0x07) in any of its three forms: a plain message
// (TLV 0x02), a short ICQ message (TLV 0x05 with a sender number) and an ICQ rendezvous message
// (TLV 0x05 holding a request with TLV 0x2711).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/bytes/byte_reader.h"

namespace quillo::oscar {

struct IncomingMessage {
    enum class Form { kNone, kPlain, kShortIcq, kRendezvous };
    static constexpr size_t kSenderLimit = 20;
    static constexpr size_t kTextLimit = 2148;

    Form form = Form::kNone;
    std::array<uint8_t, 8> cookie{};
    std::string sender;  // lower case, no spaces, at most kSenderLimit bytes
    std::string text;    // UTF-8, at most kTextLimit bytes
    bool acknowledge = false;
    uint16_t ack_sequence = 0;

    // Texts from the service's own system account are never shown.
    bool FromSystem() const { return sender == "aolsystemmsg"; }
};

IncomingMessage ParseIncomingMessage(const ByteReader& body, int code_page);

}  // namespace quillo::oscar
