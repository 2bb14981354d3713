// CAIMReader: the server-side contact list as it arrives after sign-on.
#include <algorithm>
#include <array>
#include <optional>

#include "protocols/oscar/caim_reader.h"
#include "protocols/oscar/caim_writer.h"
#include "protocols/oscar/oscar_session.h"

namespace quillo::oscar {
namespace {

// A list packet this short, or one ending in a non-zero time stamp, is the last one.
constexpr size_t kShortestOpenListPacket = 25;

// Bytes 1..12 of the privacy item: name length 0, group 0, any item id, type 4, data length 5,
// TLV 0x00CA of length 1. Positions 3 and 4 (the item id) match anything.
std::optional<uint16_t> FindPrivacyItemId(const ByteReader& body) {
    constexpr std::array<int, 12> kPattern = {0x00, 0x00, -1, -1, 0x00, 0x04, 0x00, 0x05, 0x00, 0xCA, 0x00, 0x01};
    const auto bytes = body.bytes();
    for (size_t i = 0; i + 1 + kPattern.size() <= bytes.size(); ++i) {
        bool match = true;
        for (size_t k = 0; k < kPattern.size() && match; ++k)
            match = kPattern[k] < 0 || bytes[i + 1 + k] == kPattern[k];
        if (match) return body.U16Be(i + 3);
    }
    return std::nullopt;
}

bool IsLastListPacket(const ByteReader& body) {
    if (body.size() < kShortestOpenListPacket) return true;
    const auto tail = body.U32Be(body.size() - 4);
    return tail && *tail != 0;
}

}  // namespace

void CAIMReader::OnContactList(const ByteReader& body) {
    if (writer().privacy_item_id() == 0) {
        if (const auto id = FindPrivacyItemId(body)) writer().SetPrivacyItemId(*id);
    }
    const bool was_complete = list_complete_;
    if (IsLastListPacket(body)) list_complete_ = true;
    // The closing sequence goes out once per sign-on, on the packet that completes the list.
    if (list_complete_ && !was_complete) FinishSignOn();
}

}  // namespace quillo::oscar
