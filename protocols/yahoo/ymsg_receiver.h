// Cuts the received YMSG byte stream into packets, one byte at a time with no lookahead, and hands
// each complete packet with its parsed body to a handler. Nothing in the stream is validated: the
// signature, version and vendor bytes are not looked at, and only the low byte of the service
// field counts. A body is kept whole up to the 65 535 bytes its length field allows, so the stream
// always stays in step and a long buddy list or message reaches the handler complete.
#pragma once

#include <cstdint>
#include <string>

#include "core/text/str.h"
#include "protocols/yahoo/ymsg_packet.h"
#include "protocols/yahoo/ymsg_pair_list.h"

namespace quillo {

struct YmsgHeader {
    int32_t body_length = 0;
    uint8_t service = 0;
    int32_t status = 0;  // 0xFFFFFFFF reads as -1
    int32_t session_id = 0;
};

class YmsgPacketHandler {
  public:
    virtual ~YmsgPacketHandler() = default;
    // The pairs belong to the receiver and are emptied after the call; a handler may remove
    // pairs while it works and copies what it keeps.
    virtual void OnYmsgPacket(const YmsgHeader& header, YmsgPairList& pairs) = 0;
};

// Splits a body into pairs: items end at each 0xC0 0x80 and alternate key, value. Bytes after the
// last separator are ignored; a key without its value stays pending and is dropped by Clear.
void SplitYmsgBody(StrView8 body, YmsgPairList& pairs);

class YmsgReceiver {
  public:
    explicit YmsgReceiver(YmsgPacketHandler& handler);

    void Feed(uint8_t byte);
    void Feed(StrView8 bytes);

    bool InHeader() const { return in_header_; }
    // Some of a packet has arrived, not all of it.
    bool MidPacket() const { return !in_header_ || header_bytes_.Length() > 0; }

  private:
    void ParseHeader();
    void Complete();

    YmsgPacketHandler& handler_;
    bool in_header_ = true;
    StrBuf8<kYmsgHeaderLength> header_bytes_;
    std::string body_;
    YmsgHeader header_;
    YmsgPairList pairs_;
};

}  // namespace quillo
