/*
 * Prints the numbered list and reads lines until one names a row, by number or by tag. An empty
 * line or the end of input chooses English, so input that has run out cannot keep the loop going.
 */
#include "setup/terminal_choice.h"

#include <string>
#include <string_view>

#include "setup/language_table.h"

namespace quillo::setup {
namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // getline drops only the newline, so a line ending in CR LF still carries its CR, and "2\r"
    // would match no row.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The row an answer names, -1 for none.
int RowOfAnswer(std::string_view answer) {
    // With five rows the bound is '6': "5" gives row 4, while "6" goes on to the tag search and
    // yields -1. One digit is enough only up to nine rows.
    if (answer.size() == 1 && answer[0] >= '1' &&
        answer[0] < static_cast<char>('1' + kLanguages.size()))
        return answer[0] - '1';
    return LanguageIndexByTag(answer);
}

}  // namespace

int AskLanguageOnTerminal(std::istream& in, std::ostream& out) {
    out << "Please, select language:\n";
    for (size_t i = 0; i < kLanguages.size(); ++i) {
        out << "  " << i + 1 << "  " << kLanguages[i].list_text << '\n';
    }
    std::string line;
    for (;;) {
        out << "Language [1]: " << std::flush;
        if (!std::getline(in, line)) {
            out << '\n';
            return kEnglish;
        }
        const std::string_view answer = Trimmed(line);
        if (answer.empty()) return kEnglish;
        const int row = RowOfAnswer(answer);
        if (row >= 0) return row;
        out << "Please answer with a number from 1 to " << kLanguages.size() << ".\n";
    }
}

}  // namespace quillo::setup
