// Arbitrary answers through the HTTP answer framer and the response parser. The framer is fed the
// answer in pieces whose sizes the input chooses (chunked bodies included): its verdict must not
// depend on how the bytes arrived, the final answer's head and end must lie inside the answer,
// and every header the parser reports must lie inside the answer and within the capacities.
#include <cstddef>
#include <cstdint>

#include "net/http/http_answer_framer.h"
#include "net/http/http_response_parser.h"

using namespace quillo;
using namespace quillo::net;

namespace {

bool Inside(StrView8 part, StrView8 whole) {
    return part.Length() == 0 || (part.Data() >= whole.Data() &&
                                  part.Data() + part.Length() <= whole.Data() + whole.Length());
}

void CheckHeaders(StrView8 answer) {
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
    if (count != seen || count > answer.Length() / 6 + 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte chooses the piece size; the rest is the answer (a request keeps 64 KiB).
    if (size < 1 || size > 70 * 1024) return 0;
    const size_t piece = 1 + data[0] % 17;
    const StrView8 answer(reinterpret_cast<const char*>(data + 1), static_cast<int32_t>(size - 1));

    HttpAnswerFramer whole;
    const HttpAnswerFramer::Progress verdict = whole.Advance(answer);
    HttpAnswerFramer pieces;
    HttpAnswerFramer::Progress progress = HttpAnswerFramer::Progress::kMore;
    for (int32_t end = 0; end < answer.Length();) {
        end = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(end) + piece,
                                                    static_cast<size_t>(answer.Length())));
        progress = pieces.Advance(answer.Left(end));
        if (progress == HttpAnswerFramer::Progress::kComplete ||
            progress == HttpAnswerFramer::Progress::kBroken)
            break;
    }
    if (progress != verdict) __builtin_trap();
    for (const HttpAnswerFramer* f : {&whole, &pieces}) {
        if (f->HeadStart() < 0 || f->HeadLength() < 0 ||
            f->HeadStart() + f->HeadLength() > answer.Length() || f->End() < 0 ||
            f->End() > answer.Length())
            __builtin_trap();
        if (verdict == HttpAnswerFramer::Progress::kComplete &&
            (f->End() != whole.End() || f->End() < f->HeadStart() + f->HeadLength()))
            __builtin_trap();
    }
    CheckHeaders(answer.Left(std::min<int32_t>(answer.Length(), 4096)));
    if (whole.HeadLength() > 0) CheckHeaders(answer.Mid(whole.HeadStart(), whole.HeadLength()));
    return 0;
}
