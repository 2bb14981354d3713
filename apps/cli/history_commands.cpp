/*
 * Runs the commands that read, clear and export the stored history, and prints the results as JSON
 * lines. Execute finds the command by name and checks once that the history is open, so the
 * handlers use it without testing again. Each handler parses its whole line before it touches the
 * store, and stops at the first error printed. Listings share one layout: a line per entry that
 * starts with the entry's id under a key of its own, the common fields after it, and a closing
 * line with the count.
 */
#include "apps/cli/history_commands.h"

#include <array>
#include <utility>

#include "apps/cli/json_line.h"
#include "platform/files.h"
#include "storage/history/history_export.h"
#include "storage/history/history_time.h"

namespace quillo::cli {
namespace {

constexpr int32_t kDefaultCount = 50;

std::string_view DirectionWord(history::Direction direction) {
    // The switch has no default, so compilers can warn when a new direction is not handled. The
    // return after it catches values that are none of the enumerators.
    switch (direction) {
        case history::Direction::kIn:
            return "in";
        case history::Direction::kOut:
            return "out";
        case history::Direction::kNotice:
            return "notice";
    }
    return "notice";
}

// The word is picked by the numeric value of the state, so the order here must match the order of
// DeliveryState. A value past the end gives "unknown"; a negative one would too, as it becomes a
// huge size_t.
std::string_view StateWord(history::DeliveryState state) {
    static constexpr std::array<std::string_view, 5> kWords = {"none", "queued", "sent", "failed",
                                                               "delivered"};
    const auto index = static_cast<size_t>(state);
    return index < kWords.size() ? kWords[index] : "unknown";
}

// Common to the history, outbox and search lines; callers add their own first key before this. The
// sending time appears twice, as milliseconds for programs and as local time for people.
void AddEntryFields(JsonLine& line, const history::HistoryEntry& entry) {
    line.Number("service", entry.service)
        .Text("account", entry.account)
        .Text("id", entry.contact)
        .Text("direction", DirectionWord(entry.direction))
        .Number("sent_ms", entry.sent_ms)
        .Text("sent", history::LocalTimeText(entry.sent_ms))
        .Number("received_ms", entry.received_ms)
        .Text("state", StateWord(entry.state))
        .Text("text", entry.text);
    // The key is left out when there is no reason, so readers must not expect it on every line.
    if (!entry.reason.empty()) line.Text("reason", entry.reason);
}

std::string MarksJson(const history::SearchHit& hit) {
    std::string marks = "[";
    for (const auto& [first, end] : hit.marks) {
        // The string starts as "[", so a size above 1 means a pair has been written and a comma is
        // due. Marks (0, 3) and (5, 8) give [[0, 3], [5, 8]]; no marks give [].
        if (marks.size() > 1) marks += ", ";
        marks += "[" + std::to_string(first) + ", " + std::to_string(end) + "]";
    }
    return marks + "]";
}

}  // namespace

HistoryCommands::HistoryCommands(history::History& history, LineOutput out)
    : history_(history), out_(std::move(out)) {}

// The result says whether the name belongs here, not whether the command worked. A closed history
// also gives true, after its error, so the caller does not add "unknown command".
bool HistoryCommands::Execute(std::string_view name, CommandWords& words) {
    using Handler = void (HistoryCommands::*)(CommandWords&);
    static constexpr std::array<std::pair<std::string_view, Handler>, 5> kCommands = {{
        {"history", &HistoryCommands::List},
        {"outbox", &HistoryCommands::Outbox},
        {"search", &HistoryCommands::Search},
        {"clear", &HistoryCommands::Clear},
        {"export", &HistoryCommands::Export},
    }};
    for (const auto& [command, handler] : kCommands) {
        if (command != name) continue;
        if (Usable()) (this->*handler)(words);
        return true;
    }
    return false;
}

bool HistoryCommands::Usable() {
    if (history_.IsOpen()) return true;
    Error("the history file could not be opened");
    return false;
}

void HistoryCommands::Error(std::string_view text) {
    out_(JsonLine().Text("error", text).Finish());
}

// None means the error has been printed, as an open quote or as the usage, so callers return
// without a message of their own.
std::optional<std::string> HistoryCommands::Word(CommandWords& words, std::string_view usage) {
    std::optional<std::string> word = words.Next();
    if (!word)
        Error(words.Malformed() ? std::string("unterminated quote")
                                : "usage: " + std::string(usage));
    return word;
}

std::optional<int32_t> HistoryCommands::Service(CommandWords& words, std::string_view usage) {
    const std::optional<std::string> word = Word(words, usage);
    if (!word) return std::nullopt;
    const std::optional<int32_t> service = ParseService(*word);
    if (!service)
        Error("unknown service \"" + *word + "\" (1-6, icq, aol, msn, yahoo, jabber, google)");
    return service;
}

void HistoryCommands::List(CommandWords& words) {
    constexpr std::string_view kUsage = "history S ID [N]";
    const std::optional<int32_t> service = Service(words, kUsage);
    if (!service) return;
    const std::optional<std::string> id = Word(words, kUsage);
    if (!id) return;
    int32_t count = kDefaultCount;
    if (!words.AtEnd()) {
        const std::optional<std::string> word = words.Next();
        // A bad number, an open quote and a word after N all end in the same usage line. "-5" is
        // refused because ParseCount takes no sign, while 0 is passed on as it is.
        const std::optional<int32_t> parsed = word ? ParseCount(*word) : std::nullopt;
        if (!parsed || !words.AtEnd()) {
            Error("usage: " + std::string(kUsage));
            return;
        }
        count = *parsed;
    }
    const std::vector<history::HistoryEntry> entries =
        history_.Read().Latest({*service, *id, ""}, count);
    for (const history::HistoryEntry& entry : entries) {
        JsonLine line;
        line.Number("history", entry.id);
        AddEntryFields(line, entry);
        out_(line.Finish());
    }
    // Printed for an empty result too, with 0, so a reader can wait for this line instead of
    // guessing when the listing is over.
    out_(JsonLine().Number("history_end", static_cast<int64_t>(entries.size())).Finish());
}

void HistoryCommands::Outbox(CommandWords& words) {
    constexpr std::string_view kUsage = "outbox [S]";
    // Zero asks for all services; it cannot clash with a typed service, as those are 1 to 6.
    int32_t service = 0;
    if (!words.AtEnd()) {
        const std::optional<int32_t> parsed = Service(words, kUsage);
        if (!parsed) return;
        if (!words.AtEnd()) {
            Error("usage: " + std::string(kUsage));
            return;
        }
        service = *parsed;
    }
    const std::vector<history::HistoryEntry> entries = history_.Outbox().List(service);
    for (const history::HistoryEntry& entry : entries) {
        JsonLine line;
        line.Number("outbox", entry.id);
        AddEntryFields(line, entry);
        out_(line.Finish());
    }
    out_(JsonLine().Number("outbox_end", static_cast<int64_t>(entries.size())).Finish());
}

void HistoryCommands::Search(CommandWords& words) {
    constexpr std::string_view kUsage = "search TEXT [S [ID]]";
    // The text is a single word, so one with blanks needs quotes: in search good morning,
    // "morning" would be taken as the service and refused.
    const std::optional<std::string> text = Word(words, kUsage);
    if (!text) return;
    history::SearchFilter filter;
    filter.text = *text;
    if (!words.AtEnd()) {
        const std::optional<int32_t> service = Service(words, kUsage);
        if (!service) return;
        filter.service = *service;
        // An open quote makes Next return none and the contact empty; the Malformed test below
        // stops such a line before the search runs with a filter the user did not type.
        if (!words.AtEnd()) filter.contact = words.Next().value_or("");
        if (words.Malformed() || !words.AtEnd()) {
            Error("usage: " + std::string(kUsage));
            return;
        }
    }
    const std::vector<history::SearchHit> hits = history_.Read().Search(filter);
    for (const history::SearchHit& hit : hits) {
        JsonLine line;
        line.Number("match", hit.entry.id);
        AddEntryFields(line, hit.entry);
        line.Json("marks", MarksJson(hit));
        out_(line.Finish());
    }
    out_(JsonLine().Number("search_end", static_cast<int64_t>(hits.size())).Finish());
}

void HistoryCommands::Clear(CommandWords& words) {
    constexpr std::string_view kUsage = "clear S ID | clear all";
    const std::optional<std::string> first = Word(words, kUsage);
    if (!first) return;
    if (*first == "all") {
        // Tested before anything is deleted, so "clear all icq" is refused instead of wiping the
        // whole history.
        if (!words.AtEnd()) {
            Error("usage: " + std::string(kUsage));
            return;
        }
        if (!history_.Read().ClearAll()) {
            Error("the history could not be cleared");
            return;
        }
        out_(JsonLine().Text("cleared", "all").Finish());
        return;
    }
    const std::optional<int32_t> service = ParseService(*first);
    // The id is read only once the service is known. An unknown service, a missing id and extra
    // words share one usage line, which also shows the "clear all" form.
    const std::optional<std::string> id = service ? words.Next() : std::nullopt;
    if (!service || !id || !words.AtEnd()) {
        Error("usage: " + std::string(kUsage));
        return;
    }
    if (!history_.Read().Clear({*service, *id, ""})) {
        Error("the conversation could not be cleared");
        return;
    }
    out_(JsonLine().Number("service", *service).Text("cleared", *id).Finish());
}

void HistoryCommands::Export(CommandWords& words) {
    constexpr std::string_view kUsage = "export text|html FILE [S ID]";
    const std::optional<std::string> form = Word(words, kUsage);
    if (!form) return;
    if (*form != "text" && *form != "html") {
        Error("usage: " + std::string(kUsage));
        return;
    }
    const std::optional<std::string> file = Word(words, kUsage);
    if (!file) return;
    // Stays empty when no contact is given, which is passed on below as a null pointer and exports
    // all conversations.
    std::optional<history::ConversationKey> key;
    if (!words.AtEnd()) {
        const std::optional<int32_t> service = Service(words, kUsage);
        if (!service) return;
        const std::optional<std::string> id = Word(words, kUsage);
        if (!id) return;
        if (!words.AtEnd()) {
            Error("usage: " + std::string(kUsage));
            return;
        }
        key = history::ConversationKey{*service, *id, ""};
    }
    std::string content;
    const history::ExportFormat format =
        *form == "html" ? history::ExportFormat::kHtml : history::ExportFormat::kPlainText;
    // The content is built completely in memory first, and the || skips ReplaceFile when that
    // fails, so a failed export does not touch a file that is already there. Both failures give
    // the same message.
    if (!history::ExportHistory(history_.Read(), key ? &*key : nullptr, format, content) ||
        !platform::ReplaceFile(*file, content)) {
        Error("could not export to " + *file);
        return;
    }
    // Reached only after the file was written. The number is the size of the content in bytes,
    // which exceeds its characters when the text is not plain ASCII.
    out_(JsonLine()
             .Text("exported", *file)
             .Number("bytes", static_cast<int64_t>(content.size()))
             .Finish());
}

}  // namespace quillo::cli
