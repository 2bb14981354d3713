/*
 * Splits text holding one or more HTTP heads into header lists and hands each list to a handler.
 * ParseHttpResponses finds a status line, lets ReadHeaderBlock fill the list and move the
 * position, then calls the handler. One list is reused for all heads and cleared at the end, so
 * its entries must be read inside the handler.
 */
#include "net/http/http_response_parser.h"

namespace quillo::net {

// The first of several equal names wins; null when there is none. The pointer is into the list and
// may not outlast a change to it.
const HttpHeader* HttpHeaderList::Find(StrView8 name) const {
    for (const HttpHeader& header : headers_)
        if (header.name == name) return &header;
    return nullptr;
}

void HttpHeaderList::Add(StrView8 name, StrView8 value) {
    // Longer names and values are cut to the capacity without notice.
    headers_.push_back({name.Left(kNameCapacity), value.Left(kValueCapacity)});
}

namespace {

bool IsSpaceOrLineEnd(char c) { return c == ' ' || c == '\r' || c == '\n'; }

bool LineEndAt(StrView8 text, int32_t at) {
    return text.CharAt(at) == '\r' && text.CharAt(at + 1) == '\n';
}

// Reads the header lines from p. Returns whether the empty line that ends the block was found;
// p is then just past it.
bool ReadHeaderBlock(StrView8 answer, int32_t& p, HttpHeaderList& headers) {
    const int32_t end = answer.Length();
    for (;;) {
        if (LineEndAt(answer, p)) {
            p += 2;
            return true;
        }
        if (p >= end) return false;
        // A line without ": " is no header: the search runs on into the following lines.
        const int32_t separator = answer.FindFrom(p, ": ");
        if (separator < 0) return false;
        const int32_t value_start = separator + 2;
        const int32_t line_feed = answer.FindCharFrom(value_start, '\n');
        int32_t value_end = line_feed < 0 ? end : line_feed;
        if (value_end > value_start && answer.CharAt(value_end - 1) == '\r') --value_end;
        headers.Add(answer.Mid(p, separator - p), answer.Mid(value_start, value_end - value_start));
        // A last line without a line feed is still added, though the block counts as incomplete.
        if (line_feed < 0) return false;
        p = line_feed + 1;
    }
}

}  // namespace

int32_t ParseHttpResponses(StrView8 answer, HttpHeaderList& headers,
                           const HttpResponseHandler& on_response) {
    const int32_t end = answer.Length();
    int32_t p = 0;
    int32_t count = 0;
    for (;;) {
        headers.Clear();
        while (p < end && IsSpaceOrLineEnd(answer.CharAt(p))) ++p;
        if (!answer.From(p).StartsWith("HTTP")) break;
        const int32_t status_end = answer.FindFrom(p, "\r\n");
        if (status_end < 0) break;
        p = status_end + 2;
        const bool complete = ReadHeaderBlock(answer, p, headers);
        ++count;
        // Also called for a block that was cut off, with the headers read so far.
        if (on_response) on_response(headers);
        // Bodies are not measured: another head is found only if it follows directly, apart from
        // spaces and line ends.
        if (!complete || p > end - 2) break;
    }
    headers.Clear();
    return count;
}

}  // namespace quillo::net
