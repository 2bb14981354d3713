/*
 * Finds the end of an HTTP answer with a state machine that keeps its place between calls. Advance
 * walks the new bytes: body and chunk data are skipped in bulk, and bytes of the line-oriented
 * stages go to OnLineByte. When a header block ends, OnHead picks the stage that frames the body,
 * or goes back to the start after an interim answer. The stored positions are offsets into the
 * whole answer, so the caller must keep passing the same growing text. Complete and broken are
 * final stages.
 */
#include "net/http/http_answer_framer.h"

#include <algorithm>

#include "net/http/http_response_parser.h"

namespace quillo::net {
namespace {

constexpr StrView8 kHttp = "HTTP";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

StrView8 Trimmed(StrView8 text) {
    int32_t start = 0;
    int32_t end = text.Length();
    while (start < end && IsBlank(text.CharAt(start))) ++start;
    while (end > start && IsBlank(text.CharAt(end - 1))) --end;
    return text.Mid(start, end - start);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A Content-Length value: decimal digits only, below the limit; -1 otherwise.
int64_t LengthOf(StrView8 value) {
    const StrView8 digits = Trimmed(value);
    if (digits.IsEmpty()) return -1;
    int64_t length = 0;
    for (int32_t i = 0; i < digits.Length(); ++i) {
        const char c = digits.CharAt(i);
        if (c < '0' || c > '9') return -1;
        length = length * 10 + (c - '0');
        // Checked after each digit, so the next multiplication starts from at most 2^40 and cannot
        // overflow 64 bits.
        if (length > HttpAnswerFramer::kLengthLimit) return -1;
    }
    return length;
}

// The three-digit status code after "HTTP/x.y "; -1 when there is none.
int32_t StatusCodeOf(StrView8 head) {
    const int32_t space = head.FindChar(' ');
    if (space < 0) return -1;
    int32_t code = 0;
    // For "HTTP/1.1 200 OK" the space is at 8 and indexes 9 to 11 give 2, 20, 200. The head ends
    // in line ends, so a code cut short meets a non-digit before the text runs out.
    for (int32_t i = space + 1; i < space + 4; ++i) {
        const char c = head.CharAt(i);
        if (c < '0' || c > '9') return -1;
        code = code * 10 + (c - '0');
    }
    return code;
}

}  // namespace

HttpAnswerFramer::Progress HttpAnswerFramer::Current() const {
    switch (stage_) {
        case Stage::kUntilClose:
            return Progress::kUntilClose;
        case Stage::kComplete:
            return Progress::kComplete;
        case Stage::kBroken:
            return Progress::kBroken;
        default:
            return Progress::kMore;
    }
}

HttpAnswerFramer::Progress HttpAnswerFramer::Advance(StrView8 answer) {
    const int32_t n = answer.Length();
    // With pos_ beyond n the loop below is skipped and the result is kBroken.
    if (n < pos_) Break();  // not the answer the earlier calls saw
    // The stage is looked at afresh in each round, so one call can go from the head through the
    // body to the end.
    while (pos_ < n) {
        const int32_t pos = pos_;
        switch (stage_) {
            case Stage::kComplete:
            case Stage::kBroken:
                return Current();
            case Stage::kUntilClose:
                pos_ = n;
                break;
            case Stage::kLengthBody:
            case Stage::kChunkData: {
                // remaining_ is above zero on entry to both stages. With 10 to come and 4 bytes
                // new, 4 are taken, 6 remain and the loop ends for want of input; with 15 new, 10
                // are taken and the other 5 belong to what follows.
                const int64_t take = std::min<int64_t>(remaining_, n - pos);
                remaining_ -= take;
                pos_ = pos + static_cast<int32_t>(take);
                if (remaining_ > 0) break;
                if (stage_ == Stage::kLengthBody) {
                    Complete(pos_);
                } else {
                    stage_ = Stage::kChunkDataEnd;
                    saw_cr_ = false;
                }
                break;
            }
            default:
                OnLineByte(answer, pos);
                // Moves on even when the byte changed the stage, so the body or the next line
                // starts just after the line feed.
                ++pos_;
                break;
        }
    }
    // A complete answer keeps the end that Complete set, even if more bytes came with it.
    if (stage_ != Stage::kComplete) end_ = n;
    return Current();
}

void HttpAnswerFramer::OnLineByte(StrView8 answer, int32_t pos) {
    const char c = answer.CharAt(pos);
    switch (stage_) {
        case Stage::kBeforeStatus:
            // Line ends and spaces before the status line are passed over.
            if (c == ' ' || c == '\r' || c == '\n') return;
            head_start_ = pos;
            head_end_ = pos;
            stage_ = Stage::kStatusLine;
            [[fallthrough]];
        case Stage::kStatusLine:
            // The first four bytes are compared as they arrive, so an answer that is not HTTP
            // breaks at the first wrong byte instead of waiting for a line end.
            if (pos - head_start_ < kHttp.Length() && c != kHttp.CharAt(pos - head_start_))
                return Break();
            if (c == '\n' && answer.CharAt(pos - 1) == '\r' && pos - head_start_ > kHttp.Length()) {
                stage_ = Stage::kHeaders;
                line_start_ = pos + 1;
                line_cr_ = false;
            }
            return;
        case Stage::kHeaders:
        case Stage::kTrailer:
            // The block ends at a line that is CR LF alone (after a trailer, also LF alone).
            if (pos == line_start_ && c == '\r') {
                line_cr_ = true;
                return;
            }
            if (c == '\n') {
                // line_cr_ is set only by a CR in first place. If a line starts at 40, CR at 40
                // and LF at 41 make it empty; an LF at 42 or later ends an ordinary header line.
                const bool empty = (line_cr_ && pos == line_start_ + 1) ||
                                   (stage_ == Stage::kTrailer && pos == line_start_);
                line_start_ = pos + 1;
                line_cr_ = false;
                if (!empty) return;
                if (stage_ == Stage::kTrailer) return Complete(pos + 1);
                // OnHead cuts the head out by this value, so it must be set first.
                head_end_ = pos + 1;
                return OnHead(answer);
            }
            return;
        case Stage::kChunkSize:
        case Stage::kChunkExtension:
            if (saw_cr_ && c != '\n') return Break();
            if (c == '\r') {
                saw_cr_ = true;
                return;
            }
            if (c == '\n') {
                // The digit count tells a line without a size, which is broken, from a size of
                // "0", which is the last chunk.
                if (chunk_digits_ == 0) return Break();
                if (chunk_size_ == 0) {
                    stage_ = Stage::kTrailer;
                    line_start_ = pos + 1;
                    line_cr_ = false;
                    return;
                }
                stage_ = Stage::kChunkData;
                remaining_ = chunk_size_;
                return;
            }
            if (stage_ == Stage::kChunkExtension) return;  // extensions are not looked at
            if (const int digit = HexValue(c); digit >= 0) {
                // "1a" gives 1, then 1 * 16 + 10 = 26. The limit is checked at each digit, so the
                // value cannot overflow however many digits come.
                chunk_size_ = chunk_size_ * 16 + digit;
                ++chunk_digits_;
                if (chunk_size_ > kLengthLimit) return Break();
                return;
            }
            if ((c == ';' || IsBlank(c)) && chunk_digits_ > 0) {
                stage_ = Stage::kChunkExtension;
                return;
            }
            return Break();
        case Stage::kChunkDataEnd:
            // Each chunk's data is followed by CR LF.
            if (!saw_cr_ && c == '\r') {
                saw_cr_ = true;
                return;
            }
            if (saw_cr_ && c == '\n') return StartChunkSize();
            return Break();
        default:
            return;
    }
}

void HttpAnswerFramer::StartChunkSize() {
    stage_ = Stage::kChunkSize;
    chunk_size_ = 0;
    chunk_digits_ = 0;
    saw_cr_ = false;
}

// end is the index just past the last byte of the answer; Advance looks at nothing beyond it.
void HttpAnswerFramer::Complete(int32_t end) {
    stage_ = Stage::kComplete;
    end_ = end;
}

void HttpAnswerFramer::OnHead(StrView8 answer) {
    const StrView8 head = answer.Mid(head_start_, head_end_ - head_start_);
    const int32_t status = StatusCodeOf(head);
    if (status >= 100 && status < 200) {
        // An interim answer: the final one follows.
        stage_ = Stage::kBeforeStatus;
        // Makes HeadLength 0 again, so the interim head is not taken for the final one while that
        // is still arriving.
        head_start_ = head_end_;
        return;
    }
    if (status == 204 || status == 304) return Complete(head_end_);

    // Without a length or a transfer coding the body runs until the close.
    stage_ = Stage::kUntilClose;
    HttpHeaderList headers;
    // The handler runs within this call. If neither header settles the framing, the stage set
    // above stays.
    ParseHttpResponses(head, headers, [this](const HttpHeaderList& list) {
        bool chunked = false;
        bool encoded = false;
        int64_t length = -1;
        bool length_broken = false;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const HttpHeader& h = list.At(i);
            if (h.name.EqualsNoCase("Transfer-Encoding")) {
                encoded = true;
                // The last coding applied decides.
                const StrView8 value = h.value;
                // "gzip, chunked" leaves " chunked", which counts once trimmed; "chunked, gzip"
                // does not, and the body then runs until the close. With several such headers the
                // last one decides.
                const int32_t comma = value.FindLastChar(',');
                chunked =
                    Trimmed(comma < 0 ? value : value.From(comma + 1)).EqualsNoCase("chunked");
            } else if (h.name.EqualsNoCase("Content-Length")) {
                const int64_t value = LengthOf(h.value);
                // Equal repeated lengths are accepted. 5 followed by 7 is broken, and so is any
                // unreadable value, whatever comes after it.
                if (value < 0 || (length >= 0 && value != length)) length_broken = true;
                length = value;
            }
        }
        if (encoded) {
            // A transfer coding overrides any length; only chunked ends by itself.
            if (chunked) StartChunkSize();
        } else if (length_broken) {
            Break();
        } else if (length == 0) {
            // Completed here because the length stage acts only when another byte arrives, and
            // after an empty body none may come.
            Complete(head_end_);
        } else if (length > 0) {
            stage_ = Stage::kLengthBody;
            remaining_ = length;
        }
    });
}

}  // namespace quillo::net
