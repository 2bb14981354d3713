// quillo-cli: the messenger's core without a window. Commands come on standard input, one a line
// (see apps/cli/cli_commands.h); every event of the session manager goes to standard output as
// one JSON object a line. The settings live in --config DIR, or in the user's settings folder.
// Messages in and out are kept in the history file of the user's data folder unless
// --no-history is given (or the settings say to keep none).
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "apps/cli/cli_commands.h"
#include "apps/cli/cli_event_sink.h"
#include "apps/cli/command_queue.h"
#include "apps/cli/line_reader.h"
#include "apps/cli/settings_notices.h"
#include "apps/session_factories.h"
#include "core/conversation/conversation_states.h"
#include "core/model/protocol_id.h"
#include "core/session_manager/session_manager.h"
#include "net/connection_deadlines.h"
#include "net/tls/certificate_check.h"
#include "platform/main_loop.h"
#include "storage/files/settings_folder.h"
#include "storage/history/history.h"
#include "storage/history/history_option.h"
#include "storage/settings_autosave.h"
#include "storage/settings_store.h"
#include "storage/trusted_certificates.h"

namespace {

constexpr char kUsage[] =
    "usage: quillo-cli [--config DIR] [--no-history]\n"
    "commands on standard input, one a line:\n"
    "  start S | stop S | status S CODE [TEXT] | send S ID TEXT | add S ID [NAME [GROUP]]\n"
    "  remove S ID | rename S ID NAME | block S ID | unblock S ID | authorize S ID yes|no\n"
    "  typing S ID | read S ID | contacts [S] | trust S FINGERPRINT | wait MS | quit\n"
    "  history S ID [N] | search TEXT [S [ID]] | clear S ID | clear all\n"
    "  export text|html FILE [S ID] | outbox [S]\n"
    "S: 1-6 or icq, aol, msn, yahoo, jabber, google\n";

// Lines collect in the standard output's buffer and go out whenever the loop runs out of work
// (a script reading the other end waits for whole lines) and at exit; a burst of events costs
// one write instead of one per line.
constexpr size_t kOutputBuffer = 1 << 16;

void WriteLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void FlushOutput() { std::fflush(stdout); }

// The settings folder named by the arguments; none (after printing why) for bad arguments.
std::optional<std::string> SettingsFolder(int argc, char** argv, bool& help, bool& no_history) {
    std::optional<std::string> folder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
            return std::nullopt;
        }
        if (arg == "--no-history") {
            no_history = true;
            continue;
        }
        if (arg == "--config" && i + 1 < argc && argv[i + 1][0] != '\0') {
            folder = argv[++i];
            continue;
        }
        std::fputs(kUsage, stderr);
        return std::nullopt;
    }
    if (!folder) folder = quillo::DefaultSettingsFolder();
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillo;
    bool help = false;
    bool no_history = false;
    const std::optional<std::string> folder = SettingsFolder(argc, argv, help, no_history);
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!folder) return 2;
    // A reader that goes away must not end the program before the settings are saved.
    std::signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOFBF, kOutputBuffer);

    SettingsStore settings(*folder);
    net::ApplyConnectionDeadlines(settings);
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        for (const TrustedCertificate& trusted : LoadTrustedCertificates(*folder, service))
            net::TrustCertificate(trusted.host, trusted.fingerprint);
    }
    // Before the manager, so that it outlives every session that reports to it.
    history::History history;
    if (!history.Open(history::History::DefaultPath()))
        std::fputs("quillo-cli: the history file cannot be opened; nothing is kept\n", stderr);
    history.Recorder().SetKeeping(!no_history && history::KeepsHistory(settings));
    platform::MainLoop& loop = platform::DefaultLoop();
    loop.SetIdleHook(FlushOutput);
    SessionManager manager(settings, loop.timers());
    RegisterSessionFactories(manager);
    ConversationStates conversations(loop.timers());
    cli::CliEventSink sink(WriteLine, &conversations);
    manager.SetUi(&sink);
    cli::ReportUnreadablePasswords(settings, WriteLine);
    // Every change is on disk a moment later: a killed client loses no more than that moment.
    std::optional<SettingsAutosave> autosave;
    autosave.emplace(settings, loop.timers(), cli::SaveFailureReport(settings, WriteLine));
    manager.SetMessageLog(&history.Recorder());
    // Queued messages are rows of the history: without a history they wait in memory only.
    if (history.IsOpen() && history.Recorder().Keeping()) {
        history.Outbox().SetMaxAgeDays(history::OutboxDays(settings));
        manager.SetOutbox(&history.Outbox());
    }
    cli::CliCommands commands(
        manager, settings, WriteLine,
        [&loop](int32_t ms) { loop.RunUntil([] { return false; }, ms); },
        [&folder](int32_t service, StrView8 host, StrView8 fingerprint) {
            if (!AddTrustedCertificate(*folder, service,
                                       {std::string(host.Sv()), std::string(fingerprint.Sv())}))
                return false;
            net::TrustCertificate(host, fingerprint);
            return true;
        },
        &conversations);
    cli::HistoryCommands history_commands(history, WriteLine);
    commands.SetHistory(&history_commands);
    cli::CommandQueue queue(loop, commands);
    cli::LineReader reader(
        0, [&queue](std::string line, bool overlong) { queue.PushLine(std::move(line), overlong); },
        [&queue] { queue.PushEnd(); });
    if (!reader.Start()) {
        std::fputs("quillo-cli: cannot read standard input\n", stderr);
        return 1;
    }
    loop.Run();
    FlushOutput();
    reader.Stop();

    manager.StopAll();
    manager.SetMessageLog(nullptr);
    manager.SetOutbox(nullptr);
    autosave.reset();
    const SettingsSaveResult saved = settings.Save();
    if (saved.newly_unstored) cli::ReportPasswordNotStored(WriteLine);
    if (!saved.written) {
        std::fprintf(stderr, "quillo-cli: could not save the settings in %s\n",
                     settings.Path().c_str());
        return 1;
    }
    return 0;
}
