// The two password transformations of the OSCAR sign-on. Both use fixed values published by the
// service itself; they are part of the wire protocol, not secrets of this program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/crypto/md5.h"

namespace quillo::oscar {

// The ICQ roasting table: byte i of the password is XORed with byte (i mod 15), so the table's
// last byte never takes part.
constexpr std::array<uint8_t, 16> kIcqRoastTable = {0xF3, 0x26, 0x81, 0xC4, 0x39, 0x86, 0xDB, 0x92,
                                                    0x71, 0xA3, 0xB9, 0xE6, 0x53, 0x7A, 0x95, 0x7C};
constexpr size_t kIcqRoastPeriod = 15;

// The text the service mixes into the AOL MD5 answer.
constexpr std::string_view kAolDigestText = "AOL Instant Messenger (SM)";

std::string RoastIcqPassword(std::string_view password);

// MD5(key ‖ MD5(password) ‖ the fixed text), the inner digest taken raw.
Md5Digest AolLoginDigest(std::string_view key, std::string_view password);

}  // namespace quillo::oscar
