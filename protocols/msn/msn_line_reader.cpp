#include "protocols/msn/msn_line_reader.h"

namespace quillo::msn {

MsnLineReader::MsnLineReader(int64_t payload_keep) : payload_keep_(payload_keep) {}

MsnLineReader::Result MsnLineReader::Feed(uint8_t byte) {
    if (payload_left_ > 0) {
        if (static_cast<int64_t>(payload_.size()) < payload_keep_)
            payload_.push_back(static_cast<char>(byte));
        if (--payload_left_ > 0) return Result::kMore;
        complete_ = true;
        return Result::kPayload;
    }
    if (complete_) Clear();
    if (byte == '\n' && line_.Length() > 0 && line_.Data()[line_.Length() - 1] == '\r') {
        cut_ = false;
        Tokenize();
        complete_ = true;
        return Result::kLine;
    }
    if (cut_) return Result::kMore;
    if (line_.Length() == kLineCapacity - 1) {
        // The line is cut to its first 599 bytes and still completes at its LF.
        line_.AppendChar('\r');
        cut_ = true;
        return Result::kMore;
    }
    line_.AppendChar(static_cast<char>(byte));
    return Result::kMore;
}

void MsnLineReader::Tokenize() {
    tokens_.clear();
    // The final CR counts as a space, so every token ends at a space.
    line_.MutableData()[line_.Length() - 1] = ' ';
    int32_t start = 0;
    for (int32_t i = 0; i < line_.Length(); ++i) {
        if (line_.Data()[i] != ' ') continue;
        tokens_.push_back(Span{start, i - start});
        start = i + 1;
    }
}

StrView8 MsnLineReader::Token(int32_t i) const {
    if (i < 0 || i >= TokenCount()) return StrView8();
    return line_.AsView().Mid(tokens_[i].start, tokens_[i].length);
}

bool MsnLineReader::StartPayload(int64_t length) {
    if (length < 0 || length > kMaxPayloadLength) return false;
    if (length == 0) return true;
    complete_ = false;  // the line's tokens stay valid until the payload has arrived
    payload_.clear();
    payload_.reserve(static_cast<size_t>(std::min<int64_t>(length, payload_keep_)));
    payload_left_ = length;
    return true;
}

void MsnLineReader::Clear() {
    line_.Zero();
    tokens_.clear();
    cut_ = false;
    complete_ = false;
    payload_.clear();
    payload_left_ = 0;
}

}  // namespace quillo::msn
