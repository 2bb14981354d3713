/*
 * Writes history entries as plain text or an HTML page and parses either form back into directions
 * and texts. ExportHistory walks the database once and appends each entry to the caller's string,
 * with a heading wherever the conversation differs from that of the entry before. ReadExport goes
 * the other way through ReadHtml or ReadPlain, which return the messages understood so far when
 * they meet something unexpected. Writers and readers depend on the same marks and tags, so a
 * change of format has to be made on both sides.
 */
#include "storage/history/history_export.h"

#include "core/model/protocol_id.h"
#include "core/text/utf8.h"
#include "storage/history/history_time.h"

namespace quillo::history {
namespace {

std::string ServiceWord(int32_t service) {
    StrBuf8<32> name;
    Utf8FromWide(ServiceName(service), name);
    return name.ToStd();
}

// The account counts too, so one contact seen from two own logins gets a heading for each.
bool SameConversation(const HistoryEntry& a, const HistoryEntry& b) {
    return a.service == b.service && a.contact == b.contact && a.account == b.account;
}

// ---- Plain text ----

constexpr std::string_view kInMark = "<< ";
constexpr std::string_view kOutMark = ">> ";
constexpr std::string_view kNoticeMark = "-- ";

// The tab keeps a later line of a text from being read as a heading or a new message: a second
// line "== b" goes out as a tab and "== b". ReadPlain takes exactly one tab off, so a tab of the
// text's own survives.
void AppendContinued(std::string& out, std::string_view text) {
    for (char c : text) {
        out += c;
        if (c == '\n') out += '\t';
    }
}

void AppendPlain(std::string& out, const HistoryEntry& entry) {
    out += '[';
    out += LocalTimeText(entry.sent_ms);
    out += "] ";
    switch (entry.direction) {
        case Direction::kIn:
            out.append(kInMark).append(entry.contact).append(": ");
            break;
        case Direction::kOut:
            out.append(kOutMark).append(entry.account).append(": ");
            break;
        case Direction::kNotice:
            out.append(kNoticeMark);
            break;
    }
    AppendContinued(out, entry.text);
    out += '\n';
}

std::string PlainHeading(const HistoryEntry& entry) {
    return "== " + ServiceWord(entry.service) + ": " + entry.contact + " (" + entry.account +
           ") ==\n";
}

// ---- HTML ----

void AppendEscaped(std::string& out, std::string_view text) {
    // Going byte by byte works for UTF-8, since the bytes of a multi-byte character are 0x80 or
    // above and can't equal a mark tested here.
    for (char c : text) {
        // Where char is signed, those high bytes are negative and would pass the test for controls
        // below; the unsigned value keeps them out.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                // Controls other than line feed and tab would be changed by an HTML reader
                // (a carriage return becomes a line feed); a reference keeps them.
                if (byte < 0x20 && c != '\n' && c != '\t') {
                    out += "&#" + std::to_string(byte) + ";";
                } else {
                    out += c;
                }
        }
    }
}

constexpr std::string_view kHtmlStart =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Quillo history</title>\n"
    "<style>body{font-family:sans-serif}.time{color:#777}.in .who{color:#c00}"
    ".out .who{color:#00c}.notice{color:#c4c}.text{white-space:pre-wrap}</style>\n"
    "</head><body>\n";
constexpr std::string_view kHtmlEnd = "</body></html>\n";
// Escaped text holds no "<", so the first kTextClose after a kTextOpen is the real end of the
// text, whatever the message says.
constexpr std::string_view kTextOpen = "<span class=\"text\">";
constexpr std::string_view kTextClose = "</span></p>\n";

void AppendHtmlHeading(std::string& out, const HistoryEntry& entry) {
    out += "<h2>";
    AppendEscaped(out,
                  ServiceWord(entry.service) + ": " + entry.contact + " (" + entry.account + ")");
    out += "</h2>\n";
}

void AppendHtml(std::string& out, const HistoryEntry& entry) {
    static constexpr std::string_view kClasses[] = {"in", "out", "notice"};
    // The direction's number is the index into kClasses. A number outside 0 to 2 gets "notice"; a
    // negative one becomes a huge size_t and does so too.
    const auto kind = static_cast<size_t>(entry.direction);
    out.append("<p class=\"").append(kClasses[kind < 3 ? kind : 2]).append("\">");
    out.append("<span class=\"time\">").append(LocalTimeText(entry.sent_ms)).append("</span> ");
    if (entry.direction != Direction::kNotice) {
        out += "<span class=\"who\">";
        AppendEscaped(out, entry.direction == Direction::kIn ? entry.contact : entry.account);
        out += "</span>: ";
    }
    out.append(kTextOpen);
    AppendEscaped(out, entry.text);
    out.append(kTextClose);
}

// The text of an escaped span; false on a reference this export never writes.
bool Unescape(std::string_view escaped, std::string& text) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    for (size_t i = 0; i < escaped.size();) {
        if (escaped[i] != '&') {
            text += escaped[i++];
            continue;
        }
        bool known = false;
        for (const auto& [name, c] : kNamed) {
            if (escaped.substr(i, name.size()) == name) {
                text += c;
                i += name.size();
                known = true;
                break;
            }
        }
        if (known) continue;
        // What is left must be a numeric reference of at most three digits: in "&#127;" the
        // semicolon is 5 past the ampersand, the furthest allowed. An apostrophe arrives here as
        // "&#39;" and gives 3 * 10 + 9 = 39.
        const size_t end = escaped.find(';', i);
        if (escaped.substr(i, 2) != "&#" || end == std::string_view::npos || end - i > 5)
            return false;
        int value = 0;
        for (size_t d = i + 2; d < end; ++d) {
            if (escaped[d] < '0' || escaped[d] > '9') return false;
            value = value * 10 + (escaped[d] - '0');
        }
        // Bytes above ASCII are written as they are, so a larger value can't come from this
        // export.
        if (value > 0x7F) return false;
        text += static_cast<char>(value);
        i = end + 1;
    }
    return true;
}

// Jumps from one opening paragraph tag to the next, so headings are passed over unparsed. A
// missing span or a bad reference ends the reading, and the messages before it are still returned.
std::vector<ExportedMessage> ReadHtml(std::string_view page) {
    std::vector<ExportedMessage> messages;
    for (size_t at = page.find("<p class=\""); at != std::string_view::npos;
         at = page.find("<p class=\"", at)) {
        at += 10;
        ExportedMessage message;
        if (page.substr(at, 3) == "out")
            message.direction = Direction::kOut;
        else if (page.substr(at, 6) == "notice")
            message.direction = Direction::kNotice;
        const size_t open = page.find(kTextOpen, at);
        // A missing opening span passes its npos on to close, so the one test below covers both.
        const size_t close =
            open == std::string_view::npos ? open : page.find(kTextClose, open + kTextOpen.size());
        if (close == std::string_view::npos) break;
        const size_t start = open + kTextOpen.size();
        if (!Unescape(page.substr(start, close - start), message.text)) break;
        messages.push_back(std::move(message));
        at = close;
    }
    return messages;
}

// The order of the tests matters: headings are skipped, then tab lines extend the last message,
// and only then must a line start with a stamp. A tab line with no message before it fails that
// last test and ends the reading.
std::vector<ExportedMessage> ReadPlain(std::string_view text) {
    std::vector<ExportedMessage> messages;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) break;  // every line of an export ends
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.starts_with("== ")) continue;
        if (line.starts_with('\t') && !messages.empty()) {
            messages.back().text.append("\n").append(line.substr(1));
            continue;
        }
        const size_t stamp_end = line.find("] ");
        if (!line.starts_with('[') || stamp_end == std::string_view::npos) break;
        std::string_view rest = line.substr(stamp_end + 2);
        ExportedMessage message;
        if (rest.starts_with(kNoticeMark)) {
            message.direction = Direction::kNotice;
            message.text = rest.substr(kNoticeMark.size());
        } else {
            message.direction = rest.starts_with(kOutMark) ? Direction::kOut : Direction::kIn;
            if (!rest.starts_with(kOutMark) && !rest.starts_with(kInMark)) break;
            // The name ends at the first ": " (ids hold no blank after a colon).
            const size_t name_end = rest.find(": ");
            if (name_end == std::string_view::npos) break;
            // For "<< ann: see: this" name_end is 6, so the text is "see: this".
            message.text = rest.substr(name_end + 2);
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

}  // namespace

// Appends to out without clearing it. The closing tags are added even after a failed read, so only
// the result tells a whole page from a cut one.
bool ExportHistory(HistoryDatabase& db, const ConversationKey* key, ExportFormat format,
                   std::string& out) {
    const bool html = format == ExportFormat::kHtml;
    if (html) out.append(kHtmlStart);
    HistoryEntry previous;
    bool first = true;
    const bool read = db.ForEach(key, [&](const HistoryEntry& entry) {
        if (first || !SameConversation(previous, entry)) {
            if (html)
                AppendHtmlHeading(out, entry);
            else
                out += PlainHeading(entry);
            // Copied only on a change: until the next one, entries differ from previous just in
            // fields that SameConversation ignores.
            previous = entry;
            first = false;
        }
        if (html)
            AppendHtml(out, entry);
        else
            AppendPlain(out, entry);
        return true;
    });
    if (html) out.append(kHtmlEnd);
    return read;
}

std::vector<ExportedMessage> ReadExport(std::string_view exported, ExportFormat format) {
    return format == ExportFormat::kHtml ? ReadHtml(exported) : ReadPlain(exported);
}

}  // namespace quillo::history
