// Receiving speed: frames through the byte-wise assembler, and message parsing.
#include <benchmark/benchmark.h>

#include <string>

#include "protocols/oscar/flap_assembler.h"
#include "protocols/oscar/incoming_message.h"
#include "protocols/oscar/message_split.h"
#include "tests/peers/oscar_peer_frames.h"

namespace {

using namespace quillo;
namespace frames = quillo::peers::oscar;

// The assembler lives across iterations and keeps its state. That works because the stream holds
// 64 whole frames, so each pass starts at a frame boundary.
void BM_AssembleFrames(benchmark::State& state) {
    const std::string body =
        frames::IncomingHeader("COOKIE01", 1, "sender") +
        frames::PlainMessageTlv(std::string(static_cast<size_t>(state.range(0)), 'x'));
    std::string stream;
    for (int i = 0; i < 64; ++i) stream += frames::Flap(2, body);
    oscar::FlapAssembler assembler;
    for (auto _ : state) {
        int complete = 0;
        for (char c : stream) complete += assembler.Feed(static_cast<uint8_t>(c)) ? 1 : 0;
        benchmark::DoNotOptimize(complete);
    }
    // Counts the whole stream, frame and message headers included, not just the range(0)
    // characters of text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_AssembleFrames)->Arg(16)->Arg(1000)->Arg(8000);

void BM_ParsePlainMessage(benchmark::State& state) {
    const std::string body =
        frames::IncomingHeader("COOKIE01", 1, "sender") +
        frames::PlainMessageTlv("<b>hello</b> &lt;there&gt; " + std::string(1000, 'y'));
    // A new reader for each iteration starts again at the first byte of the same body.
    for (auto _ : state)
        benchmark::DoNotOptimize(oscar::ParseIncomingMessage(ByteReader(body), 1252));
}
BENCHMARK(BM_ParsePlainMessage);

// The two bytes are one é in UTF-8 and a single byte in code page 1252, so range(0) counts
// letters: 1000 of them are 2000 bytes going in and 1000 once converted.
void BM_SplitLongText(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < state.range(0); ++i) text += "\xC3\xA9";
    for (auto _ : state) benchmark::DoNotOptimize(oscar::SplitIntoCodePagePieces(text, 1252, 1500));
}
BENCHMARK(BM_SplitLongText)->Arg(1000)->Arg(20000);

}  // namespace
