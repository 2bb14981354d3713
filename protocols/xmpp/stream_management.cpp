/*
 * Holds sent stanzas until the server's count covers them. Begin turns keeping on, Keep appends
 * and Acknowledge drops from the front, so stanzas must be kept in the order they are sent. Stop
 * clears all of it.
 */
#include "protocols/xmpp/stream_management.h"

namespace quillo::xmpp {

void StreamManagement::Begin() {
    Stop();
    active_ = true;
}

void StreamManagement::Enabled(StrView8 id, bool resumable) {
    id_.assign(id.Sv());
    enabled_ = true;
    resumable_ = resumable;
    received_ = 0;
}

void StreamManagement::Stop() {
    active_ = false;
    enabled_ = false;
    resumable_ = false;
    id_.clear();
    acknowledged_ = 0;
    received_ = 0;
    unacked_.clear();
}

bool StreamManagement::Keep(StrView8 text, StrView8 message_to, uint32_t local_id) {
    if (!active_) return true;
    if (unacked_.size() >= kMaxUnacknowledged) return false;
    unacked_.push_back({std::string(text.Sv()), std::string(message_to.Sv()), local_id});
    return true;
}

bool StreamManagement::Acknowledge(uint32_t h) {
    // Unsigned difference: the count wraps.
    const uint32_t newly = h - acknowledged_;
    // The wrap works out: from 4294967295 to 1 is 2 stanzas. An h behind the last one gives a huge
    // difference and is refused.
    if (newly > unacked_.size()) return false;
    unacked_.erase(unacked_.begin(), unacked_.begin() + static_cast<std::ptrdiff_t>(newly));
    acknowledged_ = h;
    return true;
}

bool ParseStanzaCount(StrView8 text, uint32_t& out) {
    // Ten digits fit easily in 64 bits, so the range check can wait until after the loop; out is
    // untouched on failure.
    if (text.IsEmpty() || text.Length() > 10) return false;
    uint64_t value = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char c = text.CharAt(i);
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

}  // namespace quillo::xmpp
