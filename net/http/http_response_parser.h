// Finds the HTTP responses in collected bytes and reads their status line and headers (where an
// answer ends is told by http_answer_framer.h). Works on bytes only, so that it can be tested and
// fuzzed alone.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/text/str.h"

namespace quillo::net {

// Views into the parsed answer; valid while the answer is unchanged.
struct HttpHeader {
    StrView8 name;
    StrView8 value;
};

class HttpHeaderList {
  public:
    static constexpr int32_t kNameCapacity = 300;
    // Room for a whole Passport ticket header: a value cut short would lose what matters.
    static constexpr int32_t kValueCapacity = 4096;

    int32_t Count() const { return static_cast<int32_t>(headers_.size()); }
    const HttpHeader& At(int32_t i) const { return headers_[static_cast<size_t>(i)]; }
    // The first header of exactly this name (case-sensitive), or null.
    const HttpHeader* Find(StrView8 name) const;

    void Clear() { headers_.clear(); }
    // Longer names and values are cut to the capacities.
    void Add(StrView8 name, StrView8 value);

  private:
    std::vector<HttpHeader> headers_;
};

using HttpResponseHandler = std::function<void(const HttpHeaderList& headers)>;

// Calls on_response once for each response found, in order, and returns how many there were.
// A response starts (after any spaces, CR and LF) with "HTTP"; its header block ends with an
// empty line, after which the next response may follow directly (so only responses without a
// body are followed by further ones). A header block cut off by the end of the answer is passed
// on with the headers read so far. headers is the list handed to on_response (kept by the caller
// so that its storage is reused).
int32_t ParseHttpResponses(StrView8 answer, HttpHeaderList& headers,
                           const HttpResponseHandler& on_response);

}  // namespace quillo::net
