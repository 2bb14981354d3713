// The command-line client's history commands:
//   history S ID [N]             the last N (default 50) messages with the contact, oldest first
//   search TEXT [S [ID]]         matches, newest first (TEXT in quotes for more than one word;
//                                "\"two words\"" for a phrase)
//   clear S ID | clear all       forgets one conversation or everything
//   export text|html FILE [S ID] writes one conversation or all of them to FILE (mode 0600)
//   outbox [S]                   the messages waiting for their service (all services or S),
//                                oldest first
// Each message is one JSON line; a last line {"history_end": COUNT}, {"search_end": COUNT} or
// {"outbox_end": COUNT}
// closes a listing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "apps/cli/command_words.h"
#include "apps/cli/line_output.h"
#include "storage/history/history.h"

namespace quillo::cli {

class HistoryCommands {
  public:
    // history may be closed (no file could be opened): the commands then report that.
    HistoryCommands(history::History& history, LineOutput out);

    // Whether name is one of these commands; if so it has run.
    bool Execute(std::string_view name, CommandWords& words);

  private:
    void List(CommandWords& words);
    void Outbox(CommandWords& words);
    void Search(CommandWords& words);
    void Clear(CommandWords& words);
    void Export(CommandWords& words);

    bool Usable();
    void Error(std::string_view text);
    std::optional<std::string> Word(CommandWords& words, std::string_view usage);
    std::optional<int32_t> Service(CommandWords& words, std::string_view usage);

    history::History& history_;
    LineOutput out_;
};

}  // namespace quillo::cli
