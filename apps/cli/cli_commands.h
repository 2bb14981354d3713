// The command-line client's commands, one line each:
//   start S | stop S | status S CODE [TEXT] | send S ID TEXT | add S ID [NAME [GROUP]]
//   remove S ID | rename S ID NAME | block S ID | unblock S ID | authorize S ID yes|no
//   contacts [S] | wait MS | quit
// and the history commands of history_commands.h.
// S is 1-6 or icq, aol, msn, yahoo, jabber, google. TEXT and NAME at the end of a command are the
// rest of the line. A bad command prints {"error": "..."} and changes nothing; blank lines and
// lines starting with '#' are skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "apps/cli/command_words.h"
#include "apps/cli/history_commands.h"
#include "apps/cli/line_output.h"
#include "core/model/contact_record.h"
#include "core/session/settings_access.h"
#include "core/session_manager/session_manager.h"

namespace quillo::cli {

class CliCommands {
  public:
    enum class Outcome { kContinue, kQuit };
    // Runs the program's loop for that many milliseconds (the "wait" command).
    using Pump = std::function<void(int32_t ms)>;

    CliCommands(SessionManager& manager, SettingsAccess& settings, LineOutput out, Pump pump);

    // The history commands run there; without them they are unknown commands.
    void SetHistory(HistoryCommands* history) { history_ = history; }

    Outcome Execute(std::string_view line);
    void Error(std::string_view text);

  private:
    using Handler = void (CliCommands::*)(CommandWords&);

    void Start(CommandWords& words);
    void Stop(CommandWords& words);
    void Status(CommandWords& words);
    void Send(CommandWords& words);
    void Add(CommandWords& words);
    void Remove(CommandWords& words);
    void Rename(CommandWords& words);
    void Block(CommandWords& words);
    void Unblock(CommandWords& words);
    void Authorize(CommandWords& words);
    void Contacts(CommandWords& words);
    void Wait(CommandWords& words);

    // Each reports its own error and returns none (or false) on a bad word.
    std::optional<int32_t> TakeService(CommandWords& words, std::string_view usage);
    std::optional<std::string> TakeWord(CommandWords& words, std::string_view usage);
    std::optional<ContactRecord> TakeContact(CommandWords& words, std::string_view usage);
    bool NoMoreWords(CommandWords& words, std::string_view usage);
    bool Fits(std::string_view what, std::string_view value, int32_t capacity, bool one_line);
    // Texts reach services that take UTF-8 only: value must be valid UTF-8 without control
    // characters (a tab is allowed unless one_line is set).
    bool IsCleanText(std::string_view what, std::string_view value, bool one_line);
    bool RequireRunning(int32_t service);
    // The commands that take a service and an id and hand the contact to the manager.
    void ContactCommand(CommandWords& words, std::string_view usage,
                        void (SessionManager::*command)(const ContactRecord&));
    void ReportStart(int32_t service, StartResult result);

    SessionManager& manager_;
    SettingsAccess& settings_;
    LineOutput out_;
    Pump pump_;
    HistoryCommands* history_ = nullptr;
};

}  // namespace quillo::cli
