// The receiving side of an MSN command connection: bytes arrive one at a time and are collected
// into command lines (split into space-separated tokens) or, after a payload command, into a
// payload of an announced length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/str.h"

namespace quillo::msn {

class MsnLineReader {
  public:
    static constexpr int32_t kLineCapacity = 600;

    enum class Result {
        kMore,     // nothing complete yet
        kLine,     // a command line is complete: see Token/TokenCount
        kPayload,  // the announced payload has arrived: see Payload
    };

    // payload_keep: at most this many payload bytes are kept; the rest is counted and dropped so
    // the stream stays in step with the announced length.
    explicit MsnLineReader(int64_t payload_keep);

    Result Feed(uint8_t byte);

    // Tokens of the last complete line, valid until the next line starts (through a payload
    // started for it). Token 0 is the command word or an error code.
    int32_t TokenCount() const { return static_cast<int32_t>(tokens_.size()); }
    // An absent token is empty.
    StrView8 Token(int32_t i) const;

    // No MSN payload comes near this; a longer one announced is a broken stream.
    static constexpr int64_t kMaxPayloadLength = 1 << 20;

    // Switches to payload mode for the given number of bytes (call right after a kLine). A
    // length of 0 does nothing. False, and nothing changes, for a length below 0 (also what
    // ParseCount makes of a missing or garbled length) or beyond kMaxPayloadLength: the stream
    // can no longer be cut into lines and payloads.
    bool StartPayload(int64_t length);
    bool InPayload() const { return payload_left_ > 0; }
    StrView8 Payload() const {
        return StrView8(payload_.data(), static_cast<int32_t>(payload_.size()));
    }

    // Forgets the current line, tokens and payload (done by itself when the next line starts).
    void Clear();

  private:
    void Tokenize();

    int64_t payload_keep_;
    StrBuf8<kLineCapacity> line_;
    bool complete_ = false;  // a line or payload was reported; the next byte starts anew
    bool cut_ = false;       // the line reached the buffer's end: drop bytes up to the LF
    struct Span {
        int32_t start;
        int32_t length;
    };
    std::vector<Span> tokens_;
    std::string payload_;
    int64_t payload_left_ = 0;
};

}  // namespace quillo::msn
