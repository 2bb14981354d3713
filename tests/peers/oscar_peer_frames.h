// Frames as an OSCAR server writes them, built byte by byte without the client's own code, for
// the scripted OSCAR server and the tests that play a server.
#pragma once

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "core/bytes/byte_reader.h"

namespace quillo::peers::oscar {

inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}
inline std::string U8(uint8_t v) { return std::string(1, static_cast<char>(v)); }
inline std::string U16(uint16_t v) { return Bytes({v >> 8, v & 0xFF}); }
inline std::string U16Le(uint16_t v) { return Bytes({v & 0xFF, v >> 8}); }
inline std::string U32(uint32_t v) {
    return U16(static_cast<uint16_t>(v >> 16)) + U16(static_cast<uint16_t>(v));
}
inline std::string U32Le(uint32_t v) {
    return U16Le(static_cast<uint16_t>(v)) + U16Le(static_cast<uint16_t>(v >> 16));
}
inline std::string Tlv(uint16_t type, std::string_view value) {
    return U16(type) + U16(static_cast<uint16_t>(value.size())) + std::string(value);
}
inline std::string ShortString(std::string_view text) {
    return U8(static_cast<uint8_t>(text.size())) + std::string(text);
}

inline std::string Flap(uint8_t channel, std::string_view body, uint16_t sequence = 0) {
    return Bytes({0x2A, channel}) + U16(sequence) + U16(static_cast<uint16_t>(body.size())) +
           std::string(body);
}
inline std::string SnacBody(uint16_t family, uint16_t subtype, std::string_view payload = {},
                            uint32_t request = 0, uint16_t flags = 0) {
    return U16(family) + U16(subtype) + U16(flags) + U32(request) + std::string(payload);
}
// A SNAC whose flags announce a block of optional TLVs before the payload (u16 length, TLVs).
inline std::string SnacBodyWithTlvBlock(uint16_t family, uint16_t subtype, std::string_view block,
                                        std::string_view payload) {
    return SnacBody(
        family, subtype,
        U16(static_cast<uint16_t>(block.size())) + std::string(block) + std::string(payload), 0,
        0x8000);
}
inline std::string Snac(uint16_t family, uint16_t subtype, std::string_view payload = {},
                        uint32_t request = 0) {
    return Flap(2, SnacBody(family, subtype, payload, request));
}
inline std::string Hello() { return Flap(1, U32(1)); }

// Lower case with every space removed, as screen names are compared.
inline std::string NormaliseName(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c != ' ') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

// The TLVs of bytes from offset, by type (the first of each type wins); stops at one that does
// not fit.
inline std::map<uint16_t, std::string> ReadTlvs(std::string_view bytes, size_t offset) {
    std::map<uint16_t, std::string> tlvs;
    const ByteReader r(bytes);
    while (r.Has(offset, 4)) {
        const uint16_t type = *r.U16Be(offset);
        const uint16_t length = *r.U16Be(offset + 2);
        const auto value = r.Text(offset + 4, length);
        if (!value) break;
        tlvs.emplace(type, std::string(*value));
        offset += 4u + length;
    }
    return tlvs;
}

constexpr std::string_view kServerRelayCap{
    "\x09\x46\x13\x49\x4C\x7F\x11\xD1\x82\x22\x44\x45\x53\x54\x00\x00", 16};
constexpr std::string_view kUtf8Cap{
    "\x09\x46\x13\x4E\x4C\x7F\x11\xD1\x82\x22\x44\x45\x53\x54\x00\x00", 16};
constexpr std::string_view kUtf8CapText = "{0946134E-4C7F-11D1-8222-444553540000}";
constexpr uint16_t kCharsetUcs2 = 2;

// The start of an incoming message SNAC (0x04, 0x07) up to its TLVs.
// One fixed TLV (the sender's user class) stands before the message TLVs, as the service sends it.
inline std::string IncomingHeader(std::string_view cookie, uint16_t channel,
                                  std::string_view sender) {
    return SnacBody(0x04, 0x07) + std::string(cookie) + U16(channel) + ShortString(sender) +
           U16(0) + U16(1) + Tlv(0x0001, U16(0x0010));
}

// A plain (channel 1) message TLV 0x02 with its capability fragment.
inline std::string PlainMessageTlv(std::string_view text, uint16_t charset = 0) {
    const std::string fragment = Bytes({0x05, 0x01, 0x00, 0x04, 0x01, 0x02, 0x01, 0x01});
    return Tlv(0x02, fragment + Bytes({0x01, 0x01}) + U16(static_cast<uint16_t>(text.size() + 4)) +
                         U16(charset) + U16(0) + std::string(text));
}

// A short ICQ message TLV 0x05: sender number, type 1, flags 0, text with a closing zero.
inline std::string ShortIcqMessageTlv(uint32_t sender, std::string_view text) {
    return Tlv(0x05, U32Le(sender) + U8(1) + U8(0) + U16Le(static_cast<uint16_t>(text.size() + 1)) +
                         std::string(text) + U8(0));
}

// The TLV 0x2711 data of an ICQ rendezvous message; with_marker adds the UTF-8 capability text.
inline std::string RendezvousData(uint16_t sequence, std::string_view text, bool with_marker) {
    std::string d =
        U16Le(27) + U16Le(8) + std::string(16, '\0') + U16(0) + U32Le(3) + U8(0) + U16Le(sequence);
    d += U16Le(14) + U16Le(sequence) + std::string(12, '\0');
    d += U8(1) + U8(0) + U16(0) + U16Le(1) + U16Le(static_cast<uint16_t>(text.size() + 1)) +
         std::string(text) + U8(0);
    d += U32(0) + Bytes({0xFF, 0xFF, 0xFF, 0x00});
    if (with_marker)
        d += U32Le(static_cast<uint32_t>(kUtf8CapText.size())) + std::string(kUtf8CapText);
    return d;
}

// A rendezvous TLV 0x05: request (0), cookie, server-relay capability, TLV 0x0A = kind, 0x0F,
// 0x2711.
inline std::string RendezvousTlv(std::string_view cookie, uint16_t kind, std::string_view data) {
    return Tlv(0x05, U16(0) + std::string(cookie) + std::string(kServerRelayCap) +
                         Tlv(0x0A, U16(kind)) + Tlv(0x0F, "") + Tlv(0x2711, data));
}

// ICQ server reply (0x15, 0x03) holding one offline message or the end of them.
inline std::string OfflineMessageBody(uint32_t owner, uint32_t sender, std::string_view text) {
    std::string data = U16Le(0) + U32Le(owner) + U16Le(0x0041) + U16(2) + U32Le(sender) +
                       U16Le(2008) + Bytes({1, 2, 3, 4}) + U8(1) + U8(0) +
                       U16Le(static_cast<uint16_t>(text.size() + 1)) + std::string(text) + U8(0);
    data.replace(0, 2, U16Le(static_cast<uint16_t>(data.size() - 2)));
    return SnacBody(0x15, 0x03, Tlv(0x0001, data), 0x00020001);
}
inline std::string OfflineEndBody(uint32_t owner) {
    return SnacBody(0x15, 0x03,
                    Tlv(0x0001, U16Le(8) + U32Le(owner) + U16Le(0x0042) + U16(2) + U8(0)),
                    0x00020001);
}

// Missed-message notice (0x04, 0x0A): channel, sender, warning, TLV count, then counts.
inline std::string MissedMessagesBody(std::string_view sender) {
    return SnacBody(0x04, 0x0A, U16(1) + ShortString(sender) + U16(0) + U16(0) + U16(3) + U16(1));
}

}  // namespace quillo::peers::oscar
