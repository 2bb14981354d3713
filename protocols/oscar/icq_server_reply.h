// ICQ server replies, SNAC (0x15, 0x03): offline messages and the end of them. The ICQ data
// inside is little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/bytes/byte_reader.h"

namespace quillo::oscar {

struct IcqServerReply {
    enum class Kind { kOther, kOfflineMessage, kOfflineEnd };

    Kind kind = Kind::kOther;
    std::string sender;  // the sender's ICQ number as decimal text
    std::string text;    // UTF-8, "Offline Msg: " in front
    // When the offline message was sent, seconds since 1970 UTC; none when the date is not valid.
    std::optional<int64_t> sent_at;
};

IcqServerReply ParseIcqServerReply(const ByteReader& body, int code_page);

}  // namespace quillo::oscar
