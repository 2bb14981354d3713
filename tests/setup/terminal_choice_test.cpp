#include "setup/terminal_choice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace quillo::setup {
namespace {

int Ask(const std::string& input, std::string* shown = nullptr) {
    std::istringstream in(input);
    std::ostringstream out;
    const int row = AskLanguageOnTerminal(in, out);
    if (shown != nullptr) *shown = out.str();
    return row;
}

TEST(TerminalChoice, AnswersNameARowByNumberOrTag) {
    const struct {
        const char* input;
        int row;
    } cases[] = {
        {"", 0},    // the input ends: English, as OK without touching the list
        {"\n", 0},  // just Enter
        {"1\n", 0},   {"2\n", 1},  {" 3 \r\n", 2},      {"4", 3}, {"5\n", 4},
        {"rus\n", 3}, {"it\n", 1}, {"0\n6\nx\n2\n", 1},  // asked again until an answer fits
        {"9\n", 0},  // and the input ending after a bad answer is English
        {"12\n", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Ask(c.input), c.row) << '"' << c.input << '"';
}

TEST(TerminalChoice, TheQuestionListsTheLanguagesInDialogOrder) {
    std::string shown;
    Ask("x\n", &shown);
    EXPECT_THAT(shown, ::testing::HasSubstr("Please, select language:\n  1  English\n  2  Italian\n"
                                            "  3  French\n  4  Russian\n  5  German\n"));
    EXPECT_THAT(shown, ::testing::HasSubstr("Please answer with a number from 1 to 5."));
}

}  // namespace
}  // namespace quillo::setup
