// Tells when an HTTP/1.1 answer is complete: after Content-Length bytes of body, at the last
// chunk of a chunked body, at once for answers that carry no body (1xx, 204, 304), and only
// at the close of the connection when the answer gives neither length nor chunks. Interim
// answers (1xx) are passed over; the final answer is the one that counts.
//
// Works on bytes only: the caller collects the answer and hands the whole of it after every
// piece that arrived; each call looks only at the bytes new since the last one. Every length
// read from the answer is checked; an answer that cannot be framed is reported broken.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo::net {

class HttpAnswerFramer {
  public:
    enum class Progress {
        kMore,        // not complete yet
        kUntilClose,  // the head is in; the body runs until the server closes
        kComplete,    // the final answer is complete: see End
        kBroken,      // not HTTP, or a length or chunk that cannot be read
    };

    // Chunk sizes and lengths beyond this are refused as broken: no answer is taken in whole
    // that large, and the arithmetic stays far from overflow.
    static constexpr int64_t kLengthLimit = int64_t{1} << 40;

    // answer: everything received so far; it must begin with what the previous call was given.
    Progress Advance(StrView8 answer);
    Progress Current() const;

    // The head of the current (or final) answer: from its status line to just past the empty
    // line that ends the header block. Empty until that empty line has arrived.
    int32_t HeadStart() const { return head_start_; }
    int32_t HeadLength() const { return head_end_ > head_start_ ? head_end_ - head_start_ : 0; }
    // Where the final answer ends (when complete); the answer's length otherwise.
    int32_t End() const { return end_; }

  private:
    enum class Stage {
        kBeforeStatus,
        kStatusLine,
        kHeaders,
        kLengthBody,
        kChunkSize,
        kChunkExtension,
        kChunkData,
        kChunkDataEnd,
        kTrailer,
        kUntilClose,
        kComplete,
        kBroken,
    };

    // The head has arrived: decides how the body is framed.
    void OnHead(StrView8 answer);
    // One byte of a line-oriented stage; pos is its index in the answer.
    void OnLineByte(StrView8 answer, int32_t pos);
    void StartChunkSize();
    void Complete(int32_t end);
    void Break() { stage_ = Stage::kBroken; }

    Stage stage_ = Stage::kBeforeStatus;
    int32_t pos_ = 0;  // the next byte to look at
    int32_t head_start_ = 0;
    int32_t head_end_ = 0;
    int32_t line_start_ = 0;
    bool line_cr_ = false;   // the line so far is a lone CR
    bool saw_cr_ = false;    // a CR was seen in a chunk line: an LF must follow
    int64_t remaining_ = 0;  // body or chunk bytes still to come
    int64_t chunk_size_ = 0;
    int32_t chunk_digits_ = 0;
    int32_t end_ = 0;
};

}  // namespace quillo::net
