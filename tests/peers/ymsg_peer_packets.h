// YMSG packets as the scripted Yahoo server writes and reads them. Written apart from the
// client's own packet code, so that a fault there cannot hide itself in the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillo::peers {

using YmsgPeerPairs = std::vector<std::pair<std::string, std::string>>;

struct YmsgPeerPacket {
    uint16_t version = 0;
    uint16_t body_length = 0;
    uint16_t service = 0;
    uint32_t status = 0;
    uint32_t session_id = 0;
    std::string signature;
    YmsgPeerPairs pairs;

    // The first value of key, or empty.
    std::string Value(std::string_view key) const;
    bool Has(std::string_view key) const;
    // Every value of key, in order.
    std::vector<std::string> Values(std::string_view key) const;
};

// The bytes of one packet: header ("YMSG", version 11, vendor 0, length, service, status,
// session id) and each item followed by 0xC0 0x80.
std::string YmsgPeerBytes(uint16_t service, uint32_t status, uint32_t session_id,
                          const YmsgPeerPairs& pairs);

// A body made of items as given (an odd count leaves a key without value).
std::string YmsgPeerBody(std::initializer_list<std::string_view> items);
std::string YmsgPeerBytesWithBody(uint16_t service, uint32_t status, uint32_t session_id,
                                  std::string_view body);

// Cuts a received byte stream into packets.
class YmsgPeerReader {
  public:
    void Feed(std::string_view bytes) { buffer_.append(bytes); }
    // The next complete packet, if any.
    bool Next(YmsgPeerPacket& packet);

  private:
    std::string buffer_;
};

}  // namespace quillo::peers
