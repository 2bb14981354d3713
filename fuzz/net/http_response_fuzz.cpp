// Arbitrary answers through the HTTP response parser: every header it reports must lie inside the
// answer and within the name and value capacities, and it must end.
#include <cstddef>
#include <cstdint>

#include "net/http/http_response_parser.h"

using namespace quillo;
using namespace quillo::net;

namespace {

bool Inside(StrView8 part, StrView8 whole) {
    return part.Length() == 0 || (part.Data() >= whole.Data() &&
                                  part.Data() + part.Length() <= whole.Data() + whole.Length());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The request keeps at most 2500 bytes; longer inputs test nothing new.
    if (size > 4096) return 0;
    const StrView8 answer(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    HttpHeaderList headers;
    int32_t seen = 0;
    const int32_t count = ParseHttpResponses(answer, headers, [&](const HttpHeaderList& list) {
        ++seen;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const HttpHeader& h = list.At(i);
            if (h.name.Length() > HttpHeaderList::kNameCapacity ||
                h.value.Length() > HttpHeaderList::kValueCapacity || !Inside(h.name, answer) ||
                !Inside(h.value, answer))
                __builtin_trap();
        }
        if (list.Count() > 0 && list.Find(list.At(0).name) != &list.At(0)) __builtin_trap();
    });
    // Each response takes at least "HTTP" and a line end.
    if (count != seen || count > static_cast<int32_t>(size / 6) + 1) __builtin_trap();
    return 0;
}
