// One more incoming line in a conversation of n lines, shown in the chat window (formatting,
// the display's insertion, layout and painting): the cost should not grow with n. For contrast,
// drawing the whole conversation again, which is what every line would cost without appending.
// And a flood of 10 000 lines shown as they come, with the history (1 000 000 messages) keeping
// them and without.
#include <benchmark/benchmark.h>

#include <QWidget>
#include <string>

#include "bench/history/big_history.h"
#include "bench_qt.h"
#include "core/model/protocol_id.h"
#include "storage/history/history.h"
#include "ui/chat/chat_host.h"
#include "ui/chat/chat_manager.h"
#include "ui/chat/chat_window.h"

namespace quillo::bench {
namespace {

class BenchChatHost final : public ui::ChatHost {
  public:
    const lang::ResourceLibrary& Library() const override { return EnglishLibrary(); }
    QWidget* MainWindow() override { return nullptr; }
    const ContactRecord* FindListContact(StrView8) const override { return &contact; }
    bool SendMessage(const MessageRecord&) override { return true; }
    void ShowMessage(uint32_t, platform::MessageIcon) override {}
    bool Ask(const QString&) override { return false; }
    void OfferToAdd(const ContactRecord&) override {}
    void NewMessageArrived() override {}
    bool SendByEnter() const override { return true; }
    int32_t OwnStatus(int32_t) const override { return 1; }
    platform::LocalTime Now() const override { return {.hour = 12, .minute = 30}; }

    ContactRecord contact{kMsn};
};

MessageRecord Line(const ContactRecord& from, int n) {
    MessageRecord message(from);
    const std::string text = "message " + std::to_string(n) + " with a smile :) and (l) & <b>";
    message.SetText(text);
    return message;
}

// A chat window on screen with a conversation of lines - 1 lines.
struct ChatOnScreen {
    explicit ChatOnScreen(int64_t lines) {
        host.contact.id = "carol@example.com";
        host.contact.name = "Carol";
        host.contact.status = 1;
        chats.OpenChat(host.contact);
        for (int64_t i = 1; i < lines; ++i)
            chats.ReceiveMessage(Line(host.contact, static_cast<int>(i)));
        ProcessEvents();
    }
    size_t Lines() { return chats.FindConversation(host.contact.id)->lines.size(); }

    BenchChatHost host;
    ui::ChatManager chats{host};
};

void BM_ShowOneMoreLine(benchmark::State& state) {
    EnsureQtApplication();
    const int64_t lines = state.range(0);
    auto chat = std::make_unique<ChatOnScreen>(lines);
    int n = 0;
    for (auto _ : state) {
        chat->chats.ReceiveMessage(Line(chat->host.contact, n++));
        ProcessEvents();
        // Keep the conversation at its size: start again once it has grown by a few lines.
        if (chat->Lines() >= static_cast<size_t>(lines) + 8) {
            state.PauseTiming();
            chat.reset();
            chat = std::make_unique<ChatOnScreen>(lines);
            state.ResumeTiming();
        }
    }
    state.SetLabel("line " + std::to_string(lines));
}
BENCHMARK(BM_ShowOneMoreLine)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_DrawWholeConversation(benchmark::State& state) {
    EnsureQtApplication();
    ChatOnScreen chat(state.range(0));
    ui::ChatWindow& window = chat.chats.Window();
    for (auto _ : state) {
        // Another chat and back: the conversation is drawn from its start.
        window.SwitchTo("other");
        window.SwitchTo(chat.host.contact.id);
        ProcessEvents();
    }
}
BENCHMARK(BM_DrawWholeConversation)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

// range(0) = 1 keeps every line in the history; the writer thread appends meanwhile.
void BM_FloodOfTenThousandShown(benchmark::State& state) {
    EnsureQtApplication();
    const bool keep = state.range(0) == 1;
    history::History history;
    if (keep && !history.Open(BigHistory::Get().path())) state.SkipWithError("no history file");
    for (auto _ : state) {
        state.PauseTiming();
        auto chat = std::make_unique<ChatOnScreen>(1);
        state.ResumeTiming();
        for (int i = 0; i < 10'000; ++i) {
            MessageRecord line = Line(chat->host.contact, i);
            line.SetNow();
            if (keep) history.Recorder().Incoming(line, "me");
            chat->chats.ReceiveMessage(line);
            if (i % 50 == 49) ProcessEvents();
        }
        ProcessEvents();
        state.PauseTiming();
        chat.reset();
        if (keep) history.Read();  // the writer catches up outside the measured time
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FloodOfTenThousandShown)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace quillo::bench
