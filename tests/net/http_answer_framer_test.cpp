/*
 * Checks where an HTTP answer is found to end, and when it is rejected. Each case goes through
 * Check, which feeds one framer the whole text and another a prefix that grows by one byte. Both
 * must come to the same result, because Advance gets all bytes received so far rather than just
 * the new ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "net/http/http_answer_framer.h"

namespace quillo::net {
namespace {

using Progress = HttpAnswerFramer::Progress;

struct FrameCase {
    const char* name;
    std::string answer;
    Progress progress;
    // Where the final answer ends (complete cases) and its head (from its status line).
    size_t end;
    std::string head;
};

// Cases that are not complete can leave out end, which Check then ignores; an empty head skips the
// head check.
FrameCase Case(const char* name, std::string answer, Progress progress, size_t end = 0,
               std::string head = "") {
    return FrameCase{name, std::move(answer), progress, end, std::move(head)};
}

// Fed whole, and fed one byte at a time as the connection delivers it.
void Check(const FrameCase& c) {
    HttpAnswerFramer whole;
    EXPECT_EQ(whole.Advance(c.answer), c.progress) << "whole";
    HttpAnswerFramer bytewise;
    // Starts as kMore so that the empty text, which skips the loop, gives the expected value. Only
    // the result for the full text is compared, so a result reached early must last: in
    // LengthComplete the end is found before "EXTRA" arrives and must not move.
    Progress progress = Progress::kMore;
    for (size_t i = 1; i <= c.answer.size(); ++i)
        progress = bytewise.Advance(StrView8(c.answer.data(), static_cast<int32_t>(i)));
    EXPECT_EQ(progress, c.progress) << "byte by byte";
    for (const HttpAnswerFramer* f : {&whole, &bytewise}) {
        if (c.progress == Progress::kComplete) {
            EXPECT_EQ(static_cast<size_t>(f->End()), c.end);
        }
        if (!c.head.empty()) {
            EXPECT_EQ(c.answer.substr(static_cast<size_t>(f->HeadStart()),
                                      static_cast<size_t>(f->HeadLength())),
                      c.head);
        }
    }
}

class FramerTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FramerTest, FindsTheEndOfTheFinalAnswer) { Check(GetParam()); }

const std::string kLengthHead = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n";

// Ends are counted from the first byte of the text. In ChunkedComplete the body takes 8 bytes for
// the chunk of 3, then 30 for the chunk of hex 10 (a 12-byte size line, 16 bytes of data, a line
// end), then 5 for the last chunk and the empty line: 43. In InterimThenFinal the 25 bytes of the
// 100 answer count towards the end, but the head is that of the 200 answer. A 204 answer ends with
// its head, at 46, whatever its Content-Length says.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramerTest,
    ::testing::Values(
        Case("LengthComplete", kLengthHead + "hello" + "EXTRA", Progress::kComplete,
             kLengthHead.size() + 5, kLengthHead),
        Case("LengthShort", kLengthHead + "hell", Progress::kMore, 0, kLengthHead),
        Case("HeadNotYetEnded", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", Progress::kMore),
        Case("LeadingLineEnds", "\r\n " + kLengthHead + "hello", Progress::kComplete,
             3 + kLengthHead.size() + 5, kLengthHead),
        Case("SpacedLength", "HTTP/1.1 200 OK\r\nContent-Length:  3 \r\n\r\nabc",
             Progress::kComplete, 43),
        Case("NoLengthRunsToTheClose", "HTTP/1.0 200 OK\r\nA: 1\r\n\r\nbody",
             Progress::kUntilClose),
        Case("OtherCodingRunsToTheClose", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nxx",
             Progress::kUntilClose),
        Case("ChunkedComplete",
             kChunkedHead + "3\r\nabc\r\n10 ; x=\"y\"\r\n0123456789abcdef\r\n0\r\n\r\n",
             Progress::kComplete, kChunkedHead.size() + 43, kChunkedHead),
        Case("ChunkedWithTrailers", kChunkedHead + "1\r\na\r\n0\r\nT: 1\r\nU: 2\r\n\r\n",
             Progress::kComplete, kChunkedHead.size() + 23),
        Case("ChunkedLastChunkPending", kChunkedHead + "3\r\nabc\r\n0\r\n", Progress::kMore),
        Case("ChunkedDataPending", kChunkedHead + "ff\r\nabc", Progress::kMore),
        Case("ChunkWithoutDigits", kChunkedHead + ";x\r\n", Progress::kBroken),
        Case("ChunkSizeNotHex", kChunkedHead + "1g\r\n", Progress::kBroken),
        Case("ChunkSizeTooLarge", kChunkedHead + "fffffffffffffffff\r\n", Progress::kBroken),
        Case("ChunkDataTooLong", kChunkedHead + "1\r\nab\r\n", Progress::kBroken),
        Case("CrWithoutLfInChunkLine", kChunkedHead + "1\rx", Progress::kBroken),
        Case("LengthTooLarge", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999\r\n\r\n",
             Progress::kBroken),
        Case("NegativeLength", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", Progress::kBroken),
        Case("NoContent", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n",
             Progress::kComplete, 46),
        Case("NotModified", "HTTP/1.1 304 Not Modified\r\n\r\n", Progress::kComplete, 29),
        Case("InterimThenFinal", "HTTP/1.1 100 Continue\r\n\r\n" + kLengthHead + "hello",
             Progress::kComplete, 25 + kLengthHead.size() + 5, kLengthHead),
        Case("NotHttp", "SMTP ready\r\n", Progress::kBroken), Case("Empty", "", Progress::kMore)),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Framer, AnAnswerThatIsNotTheEarlierOnesIsBroken) {
    HttpAnswerFramer framer;
    EXPECT_EQ(framer.Advance("HTTP/1.1 200"), Progress::kMore);
    // Four bytes after twelve cannot be a later state of the same answer, so the framer must
    // refuse them.
    EXPECT_EQ(framer.Advance("HTTP"), Progress::kBroken);
}

}  // namespace
}  // namespace quillo::net
