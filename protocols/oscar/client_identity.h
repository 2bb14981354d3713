// How the client names itself at login: values the service expects, sent as they stand.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillo::oscar {

struct ClientIdentity {
    std::string_view id_string;  // TLV 0x03
    uint16_t client_id;          // TLV 0x16
    uint16_t major;              // TLV 0x17
    uint16_t minor;              // TLV 0x18
    uint16_t lesser;             // TLV 0x19
    uint16_t build;              // TLV 0x1A
    uint32_t distribution;       // TLV 0x14
    std::string_view language;   // TLV 0x0F
    std::string_view country;    // TLV 0x0E
};

constexpr ClientIdentity kIcqIdentity{"ICQBasic", 0x010A, 20, 17, 0, 1719, 0, "en", "us"};
constexpr ClientIdentity kAolIdentity{
    "AOL Instant Messenger, version 5.9.6089/WIN32", 0x0109, 9, 2, 0, 6089, 229, "en", "us"};

}  // namespace quillo::oscar
