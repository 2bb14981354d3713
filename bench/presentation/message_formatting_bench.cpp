// Formatting one message into the conversation's HTML (escaping, emoticon substitution and
// markup) for each service: a 1000-character message holding 20 emoticons, and a 20 000-character
// one holding a code every few words. Throughput is in input characters.
#include <benchmark/benchmark.h>

#include <string>

#include "core/model/protocol_id.h"
#include "presentation/emoticon_store.h"
#include "presentation/message_formatter.h"
#include "presentation/picker_codes.h"

namespace quillo {
namespace {

// Words with the service's own picker codes mixed in, emoticons_every characters apart.
std::u16string Message(int32_t protocol, size_t length, size_t emoticons) {
    static const std::u16string_view words[] = {u"hello ", u"see you <at> 5 ", u"fish & chips ",
                                                u"ok\n",   u"what's up? ",     u"a > b "};
    std::u16string text;
    const size_t spacing = emoticons == 0 ? length : length / emoticons;
    size_t next_code = spacing / 2;
    size_t word = 0;
    int32_t cell = 0;
    while (text.size() < length) {
        if (text.size() >= next_code) {
            text += PickerCode(protocol, cell++ % kPickerCells).Sv();
            text += u' ';
            next_code += spacing;
        } else {
            text += words[word++ % std::size(words)];
        }
    }
    text.resize(length);
    return text;
}

void FormatMessage(benchmark::State& state, size_t length, size_t emoticons) {
    const int32_t protocol = static_cast<int32_t>(state.range(0));
    const std::u16string text = Message(protocol, length, emoticons);
    EmoticonStore store;
    MessageFormatter formatter(store);
    GrowingText16 out;
    for (auto _ : state) {
        out.Clear();
        formatter.AppendFragment(text, {0x000000FF, true, true}, protocol, out);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    StrBuf8<16> name;
    name.AssignNarrowed(ServiceName(protocol));
    state.SetLabel(name.ToStd());
}

void BM_Format1000With20Emoticons(benchmark::State& state) { FormatMessage(state, 1000, 20); }
void BM_Format20000(benchmark::State& state) { FormatMessage(state, 20000, 400); }

// Substitution alone, on text already escaped.
void BM_Substitute20000(benchmark::State& state) {
    const int32_t protocol = static_cast<int32_t>(state.range(0));
    const std::u16string text = Message(protocol, 20000, 400);
    EmoticonStore store;
    GrowingText16 out;
    for (auto _ : state) {
        out.Clear();
        store.substitute(text, protocol, out);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_Format1000With20Emoticons)->DenseRange(kFirstService, kLastService);
BENCHMARK(BM_Format20000)->DenseRange(kFirstService, kLastService);
BENCHMARK(BM_Substitute20000)->DenseRange(kFirstService, kLastService);

}  // namespace
}  // namespace quillo
