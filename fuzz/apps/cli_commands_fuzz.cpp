// Arbitrary command lines into quillo-cli's command interpreter, over a session manager without
// sessions (nothing reaches a network): every command, its words and its checks. Each line
// printed must be one JSON object on one line.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "apps/cli/cli_commands.h"
#include "apps/cli/cli_event_sink.h"
#include "core/session_manager/session_manager.h"
#include "platform/clock.h"
#include "platform/timers.h"

using namespace quillo;

namespace {

class MemorySettings final : public SettingsAccess {
  public:
    int64_t GetInt(StrView8) const override { return 0; }
    void SetInt(StrView8, int64_t) override {}
    void GetText(StrView8, EditStr8& out) const override { out.Zero(); }
    void SetText(StrView8, StrView8) override {}
    void SaveAccount(const AccountRecord& account) override {
        accounts_[account.protocol] = account;
    }
    AccountRecord LoadAccount(int32_t service) const override {
        const auto found = accounts_.find(service);
        if (found != accounts_.end()) return found->second;
        // An account without a password: starting it stops at the check, never at a socket.
        return AccountRecord(service, "127.0.0.1", 1, "someone", "", kStatusOnline, 0);
    }

  private:
    std::map<int32_t, AccountRecord> accounts_;
};

void CheckLine(std::string_view line) {
    if (line.empty() || line.front() != '{' || line.back() != '}' ||
        line.find('\n') != std::string_view::npos)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    platform::ManualClock clock;
    platform::Timers timers(clock);
    MemorySettings settings;
    SessionManager manager(settings, timers);
    cli::CliEventSink sink(CheckLine);
    manager.SetUi(&sink);
    cli::CliCommands commands(manager, settings, CheckLine, [](int32_t) {});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (commands.Execute(text.substr(start, end - start)) == cli::CliCommands::Outcome::kQuit)
            break;
        start = end + 1;
    }
    for (int32_t service = kFirstService; service <= kLastService; ++service) manager.Stop(service);
    manager.SetUi(nullptr);
    return 0;
}
