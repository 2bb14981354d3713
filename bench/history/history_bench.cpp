// The history at 1 000 000 messages: opening a chat's last 50 lines, one-word and phrase
// searches, and a flood of 10 000 incoming messages that are formatted for display, with the
// history keeping them and without. The database's size is reported as a counter.
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>

#include "bench/history/big_history.h"
#include "core/model/message_record.h"
#include "presentation/emoticon_store.h"
#include "presentation/message_formatter.h"
#include "storage/history/history.h"
#include "storage/history/history_database.h"

namespace quillo {
namespace {

using bench::BigHistory;
using bench::kContacts;
using bench::TextFor;

void ReportSize(benchmark::State& state) { state.counters["db_MB"] = BigHistory::Get().SizeMb(); }

void BM_LastFiftyLines(benchmark::State& state) {
    history::HistoryDatabase& db = BigHistory::Get().db();
    int contact = 0;
    for (auto _ : state) {
        const std::string id = "contact" + std::to_string(contact);
        auto lines = db.Latest({3 + contact % 3, id, ""}, 50);
        if (lines.size() != 50) state.SkipWithError("a conversation without 50 lines");
        benchmark::DoNotOptimize(lines.data());
        contact = (contact + 7) % kContacts;
    }
    ReportSize(state);
}
BENCHMARK(BM_LastFiftyLines)->Unit(benchmark::kMillisecond);

void Search(benchmark::State& state, const std::string& typed) {
    history::HistoryDatabase& db = BigHistory::Get().db();
    history::SearchFilter filter;
    filter.text = typed;
    size_t found = 0;
    for (auto _ : state) {
        auto hits = db.Search(filter);
        found = hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(found);
}

// A common word (a page of the newest hits), a rare one, a word typed halfway, and phrases.
void BM_SearchOneWordCommon(benchmark::State& state) { Search(state, "coffee "); }
void BM_SearchOneWordRare(benchmark::State& state) { Search(state, "zanzibar "); }
void BM_SearchWhileTyping(benchmark::State& state) { Search(state, "weeke"); }
void BM_SearchPhraseCommon(benchmark::State& state) { Search(state, "\"see you\""); }
void BM_SearchPhraseRare(benchmark::State& state) { Search(state, "\"report zanzibar\""); }
BENCHMARK(BM_SearchOneWordCommon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchOneWordRare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchWhileTyping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPhraseCommon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPhraseRare)->Unit(benchmark::kMillisecond);

// 10 000 incoming messages as the chat gets them: each one formatted into the conversation's
// HTML (what showing it costs without a window) and, with range(0) = 1, handed to the history,
// whose writer thread appends them to the 1 000 000-message file meanwhile; with range(0) = 2
// the recorder runs without a file, which shows its own cost on the loop thread. The time is the
// loop thread's: the flood is not held up by the disk. FlushMs is the writer's lag at the end.
void BM_FloodOfTenThousand(benchmark::State& state) {
    const bool keep = state.range(0) >= 1;
    history::History history;
    if (state.range(0) == 1 && !history.Open(BigHistory::Get().path()))
        state.SkipWithError("cannot open");
    EmoticonStore store;
    MessageFormatter formatter(store);
    GrowingText16 out;
    std::vector<MessageRecord> flood;
    for (int i = 0; i < 10'000; ++i) {
        ContactRecord from(4);
        from.id = StrView8("contact" + std::to_string(i % 20));
        MessageRecord message(from);
        message.code = ImEvent::Message;
        message.SetText(TextFor(i));
        message.SetNow();
        flood.push_back(message);
    }
    std::u16string shown;
    double flush_ms = 0;
    for (auto _ : state) {
        for (const MessageRecord& message : flood) {
            if (keep) history.Recorder().Incoming(message, "me");
            shown.assign(message.text.Sv().begin(), message.text.Sv().end());
            out.Clear();
            formatter.AppendFragment(shown, {0x000000FF, true, true}, 4, out);
            benchmark::DoNotOptimize(out.Data());
        }
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        if (keep) history.Read();
        flush_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        state.ResumeTiming();
    }
    static const char* const kLabels[] = {"history off", "history on",
                                          "recorder without a file (its own cost)"};
    state.SetLabel(kLabels[state.range(0)]);
    state.counters["FlushMs"] = flush_ms;
    if (keep) ReportSize(state);
}
BENCHMARK(BM_FloodOfTenThousand)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace quillo
