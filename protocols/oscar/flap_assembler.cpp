/*
 * Builds a frame in two stages, a fixed header and then as many body bytes as the header
 * announces.
 */
#include "protocols/oscar/flap_assembler.h"

namespace quillo::oscar {

void FlapAssembler::Reset() {
    header_.fill(0);
    header_count_ = 0;
    in_body_ = false;
    body_.clear();
    complete_ = false;
}

bool FlapAssembler::Feed(uint8_t byte) {
    // The finished frame lasts only until the next byte, so callers must read it before feeding
    // more.
    if (complete_) Reset();
    if (!in_body_) {
        if (header_count_ == 0 && byte != kFlapStart) return false;
        header_[header_count_++] = byte;
        if (header_count_ < kFlapHeaderSize) return false;
        in_body_ = true;
        body_.clear();
        if (body_.capacity() < length()) body_.reserve(length());
        complete_ = length() == 0;
        return complete_;
    }
    body_.push_back(byte);
    complete_ = body_.size() == length();
    return complete_;
}

}  // namespace quillo::oscar
