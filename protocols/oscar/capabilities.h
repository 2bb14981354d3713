// Client capability identifiers: 16 raw bytes each. The client announces all four; a contact's
// server-relay and UTF-8 capabilities decide how messages to it are sent.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillo::oscar {

using Capability = std::array<uint8_t, 16>;

constexpr Capability kCapTyping = {0x56, 0x3F, 0xC8, 0x09, 0x0B, 0x6F, 0x41, 0xBD,
                                   0x9F, 0x79, 0x42, 0x26, 0x09, 0xDF, 0xA2, 0xF3};
constexpr Capability kCapServerRelay = {0x09, 0x46, 0x13, 0x49, 0x4C, 0x7F, 0x11, 0xD1,
                                        0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
constexpr Capability kCapUtf8 = {0x09, 0x46, 0x13, 0x4E, 0x4C, 0x7F, 0x11, 0xD1,
                                 0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
constexpr Capability kCapClient = {0x8E, 0xCD, 0x90, 0xE7, 0x4F, 0x18, 0x28, 0xF8,
                                   0x02, 0xEC, 0xD6, 0x18, 0xA4, 0xE9, 0xDE, 0x68};

// Contact flag bits (ContactRecord::flags).
constexpr int32_t kFlagServerRelay = 2;
constexpr int32_t kFlagUtf8 = 4;

// Marks UTF-8 text inside rendezvous messages.
constexpr std::string_view kUtf8CapabilityText = "{0946134E-4C7F-11D1-8222-444553540000}";

// 2 for server relay, 4 for UTF-8, 0 for anything else (also for fewer than 16 bytes).
int32_t MatchCapability(std::span<const uint8_t> bytes);

}  // namespace quillo::oscar
