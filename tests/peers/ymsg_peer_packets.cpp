/*
 * Writes and reads YMSG packets for the scripted server. Writing turns pairs into a body in which
 * a separator ends each item, then one function puts the 20-byte header in front of it. Reading
 * gathers stream bytes in the reader's buffer and takes one whole packet off its front per call.
 * Numbers are big-endian both ways, so the offsets used in reading must follow the order of the
 * writes.
 */
#include "tests/peers/ymsg_peer_packets.h"

#include <utility>

namespace quillo::peers {
namespace {

constexpr std::string_view kSeparator("\xC0\x80", 2);

void Put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

// The caller must make sure that at + width lies within s. The unsigned cast keeps bytes from 0x80
// up from spreading their sign into the higher bits: 01 90 gives 0x190, which is 400.
uint32_t Get(std::string_view s, size_t at, int width) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v = v << 8 | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
    return v;
}

}  // namespace

std::string YmsgPeerPacket::Value(std::string_view key) const {
    for (const auto& [k, v] : pairs)
        if (k == key) return v;
    return {};
}

bool YmsgPeerPacket::Has(std::string_view key) const {
    for (const auto& [k, v] : pairs)
        if (k == key) return true;
    return false;
}

std::vector<std::string> YmsgPeerPacket::Values(std::string_view key) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : pairs)
        if (k == key) out.push_back(v);
    return out;
}

std::string YmsgPeerBytesWithBody(uint16_t service, uint32_t status, uint32_t session_id,
                                  std::string_view body) {
    std::string out = "YMSG";
    Put16(out, 11);
    Put16(out, 0);
    // Put16 keeps the low 16 bits, so the announced length is right for bodies of up to 65535
    // bytes.
    Put16(out, static_cast<uint32_t>(body.size()));
    Put16(out, service);
    Put32(out, status);
    Put32(out, session_id);
    out.append(body);
    return out;
}

std::string YmsgPeerBytes(uint16_t service, uint32_t status, uint32_t session_id,
                          const YmsgPeerPairs& pairs) {
    std::string body;
    for (const auto& [k, v] : pairs) {
        body.append(k).append(kSeparator);
        body.append(v).append(kSeparator);
    }
    return YmsgPeerBytesWithBody(service, status, session_id, body);
}

std::string YmsgPeerBody(std::initializer_list<std::string_view> items) {
    std::string body;
    for (std::string_view item : items) body.append(item).append(kSeparator);
    return body;
}

bool YmsgPeerReader::Next(YmsgPeerPacket& packet) {
    if (buffer_.size() < 20) return false;
    const size_t length = Get(buffer_, 8, 2);
    // Nothing is consumed before the whole packet is there: with a length of 6, 25 buffered bytes
    // still return false and leave packet and buffer untouched.
    if (buffer_.size() < 20 + length) return false;
    packet = YmsgPeerPacket();
    packet.signature = buffer_.substr(0, 4);
    packet.version = static_cast<uint16_t>(Get(buffer_, 4, 2));
    packet.body_length = static_cast<uint16_t>(length);
    packet.service = static_cast<uint16_t>(Get(buffer_, 10, 2));
    packet.status = Get(buffer_, 12, 4);
    packet.session_id = Get(buffer_, 16, 4);
    const std::string body = buffer_.substr(20, length);
    buffer_.erase(0, 20 + length);
    size_t start = 0;
    std::string key;
    bool have_key = false;
    // Items alternate between key and value. Text after the last separator is ignored, and so is a
    // final key without a value.
    for (size_t end; (end = body.find(kSeparator, start)) != std::string::npos; start = end + 2) {
        std::string item = body.substr(start, end - start);
        if (!have_key) {
            key = std::move(item);
        } else {
            packet.pairs.emplace_back(std::exchange(key, std::string()), std::move(item));
        }
        have_key = !have_key;
    }
    return true;
}

}  // namespace quillo::peers
