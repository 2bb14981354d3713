/*
 * Cuts a line into words from left to right, with one position shared by Next, Rest and AtEnd, so
 * the order of calls decides what each gets.
 */
#include "apps/cli/command_words.h"

#include <array>

namespace quillo::cli {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The order fixes the numbers: index 0, "icq", is service 1, and "google" is 6.
constexpr std::array<std::string_view, 6> kServiceWords = {"icq",   "aol",    "msn",
                                                           "yahoo", "jabber", "google"};

// Only a is folded, and only ASCII letters, so b must be in lower case already.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

}  // namespace

void CommandWords::SkipBlanks() {
    while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
}

bool CommandWords::AtEnd() {
    SkipBlanks();
    return pos_ >= line_.size();
}

std::optional<std::string> CommandWords::Next() {
    if (AtEnd()) return std::nullopt;
    std::string word;
    if (line_[pos_] != '"') {
        while (pos_ < line_.size() && !IsBlank(line_[pos_])) word.push_back(line_[pos_++]);
        return word;
    }
    ++pos_;
    while (pos_ < line_.size()) {
        const char c = line_[pos_++];
        if (c == '"') return word;
        // Any other backslash stays as it is: "C:\dir" keeps its backslash, while "a\"b" gives
        // a"b.
        if (c == '\\' && pos_ < line_.size() && (line_[pos_] == '"' || line_[pos_] == '\\')) {
            word.push_back(line_[pos_++]);
            continue;
        }
        word.push_back(c);
    }
    malformed_ = true;
    return std::nullopt;
}

std::string CommandWords::Rest() {
    SkipBlanks();
    const std::string_view rest = line_.substr(pos_);
    // Unquoted only if the quoted word is all there is. "a b" gives a b, but "a" b stays as typed,
    // quotes included, and so does an unterminated quote, without setting Malformed.
    if (!rest.empty() && rest.front() == '"') {
        CommandWords quoted(rest);
        std::optional<std::string> word = quoted.Next();
        if (word && quoted.AtEnd()) {
            pos_ = line_.size();
            return *word;
        }
    }
    pos_ = line_.size();
    return std::string(rest);
}

std::optional<int32_t> ParseService(std::string_view word) {
    if (word.size() == 1 && word[0] >= '1' && word[0] <= '6') return word[0] - '0';
    for (size_t i = 0; i < kServiceWords.size(); ++i)
        if (EqualsNoCase(word, kServiceWords[i])) return static_cast<int32_t>(i + 1);
    return std::nullopt;
}

std::string_view ServiceWord(int32_t service) {
    return service >= 1 && service <= 6 ? kServiceWords[static_cast<size_t>(service - 1)]
                                        : std::string_view("unknown");
}

std::optional<int32_t> ParseCount(std::string_view word) {
    // Ten digits are enough for INT32_MAX, 2147483647, and keep value within int64. Leading zeros
    // count towards the ten.
    if (word.empty() || word.size() > 10) return std::nullopt;
    int64_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

}  // namespace quillo::cli
