// Splitting one command line into words. Words are separated by blanks; a word in double quotes
// may hold blanks, and inside it \" and \\ stand for a quote and a backslash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillo::cli {

class CommandWords {
  public:
    explicit CommandWords(std::string_view line) : line_(line) {}

    // The next word, or none at the end of the line. An unterminated quote sets Malformed().
    std::optional<std::string> Next();
    // Everything after the words taken so far, without the blanks before it: the free text that
    // ends a command. When it is one quoted word it is unquoted.
    std::string Rest();
    bool AtEnd();
    bool Malformed() const { return malformed_; }

  private:
    void SkipBlanks();

    std::string_view line_;
    size_t pos_ = 0;
    bool malformed_ = false;
};

// A service given by number 1-6 or by name: icq, aol, msn, yahoo, jabber, google (any case).
std::optional<int32_t> ParseService(std::string_view word);
// The short name of a service, as the commands take it.
std::string_view ServiceWord(int32_t service);

// A decimal number without sign that fits in int32; none otherwise.
std::optional<int32_t> ParseCount(std::string_view word);

}  // namespace quillo::cli
