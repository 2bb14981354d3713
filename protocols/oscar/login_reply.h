// The authorisation server's answer to a login: the main server's address and the cookie, read
// from TLVs in a fixed order.
#pragma once

#include <cstdint>
#include <string>

#include "core/bytes/byte_reader.h"
#include "core/text/str.h"

namespace quillo::oscar {

struct LoginReply {
    enum class Result {
        kOk,
        kNoLogin,     // no TLV 0x01 in its place
        kNoAddress,   // no TLV 0x05 right after TLV 0x01
        kNoCookie,    // no TLV 0x06 right after TLV 0x05
        kBadAddress,  // TLV 0x05 without a host before its last ':' or without a port 1..65535
                      // after it
    };
    Result result = Result::kNoLogin;
    StrBuf8<256> host;
    int32_t port = 0;
    // The cookie TLV's whole value (256 bytes from most servers, other lengths from some).
    std::string cookie;
};

// Reads the reply starting at offset start of body (0 for the ICQ channel-4 reply, 10 after the
// SNAC header for the AOL reply).
LoginReply ParseLoginReply(const ByteReader& body, size_t start);

}  // namespace quillo::oscar
