// Exports give back every text exactly, whatever characters it holds.
#include <gtest/gtest.h>

#include <vector>

#include "storage/history/history_database.h"
#include "storage/history/history_export.h"
#include "tests/storage/history_support.h"
#include "tests/storage/temp_folder.h"

namespace quillo::testing {
namespace {

using history::Direction;
using history::ExportFormat;

// The texts imitate what the formats themselves write or must escape: line breaks, indentation,
// markup, a heading and a message line. The vector is static, so the returned reference stays
// valid.
const std::vector<std::string>& TrickyTexts() {
    static const std::vector<std::string> texts = {
        "plain",
        "two\nlines",
        "\tleading tab and trailing newline\n",
        "windows\r\nline end and a lone \r",
        "<b>not markup</b> & &amp; &#60; \"quotes\" 'single'",
        "== looks like a heading ==",
        "[2020-01-01 00:00:00] >> me: looks like a line",
        "colon: inside: text",
        "control \x01\x02\x1f bytes",
        "ünïcödé Привет 東京 😀",
        "",
        "\n\n",
    };
    return texts;
}

class HistoryExportTest : public ::testing::TestWithParam<ExportFormat> {
  protected:
    void SetUp() override { ASSERT_TRUE(db_.Open(folder_.Path("history.sqlite"))); }

    TempFolder folder_;
    history::HistoryDatabase db_;
};

TEST_P(HistoryExportTest, OneConversationRoundTripsExactly) {
    std::vector<history::HistoryEntry> entries;
    const Direction directions[] = {Direction::kIn, Direction::kOut, Direction::kNotice};
    // Directions repeat in turn, so the reading loop can work out the expected one from the index
    // alone: text 4 has 4 % 3 = 1, which is kOut.
    for (size_t i = 0; i < TrickyTexts().size(); ++i)
        entries.push_back(Entry(5, "amy@example.org", TrickyTexts()[i], directions[i % 3]));
    entries.push_back(Entry(5, "bob@example.org", "not in amy's export"));
    ASSERT_TRUE(db_.Append(entries));

    const history::ConversationKey amy{5, "amy@example.org", ""};
    std::string exported;
    // A pointer to a key exports that conversation only, so bob's message must be missing; a null
    // pointer, as in the next test, exports all of them.
    ASSERT_TRUE(history::ExportHistory(db_, &amy, GetParam(), exported));
    const std::vector<history::ExportedMessage> back = history::ReadExport(exported, GetParam());
    // The size must be right before the loop, which indexes TrickyTexts() by the position in back.
    // It also shows that the empty text is kept as a message of its own.
    ASSERT_EQ(back.size(), TrickyTexts().size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].text, TrickyTexts()[i]) << i;
        EXPECT_EQ(back[i].direction, directions[i % 3]) << i;
    }
}

TEST_P(HistoryExportTest, AllConversationsComeOutGroupedByConversation) {
    std::vector<history::HistoryEntry> entries = {Entry(5, "bob", "b1"), Entry(4, "amy", "a1"),
                                                  Entry(5, "bob", "b2"),
                                                  Entry(4, "amy", "a2", Direction::kOut)};
    ASSERT_TRUE(db_.Append(entries));
    std::string exported;
    ASSERT_TRUE(history::ExportHistory(db_, nullptr, GetParam(), exported));
    std::vector<std::string> texts;
    for (const history::ExportedMessage& m : history::ReadExport(exported, GetParam()))
        texts.push_back(m.text);
    // The messages were added as b1, a1, b2, a2. Service 4 comes before 5, and within a
    // conversation the order of adding stays.
    EXPECT_EQ(texts, (std::vector<std::string>{"a1", "a2", "b1", "b2"}));
    // Services appear in the export by name, not by number.
    EXPECT_NE(exported.find("Yahoo"), std::string::npos);
    EXPECT_NE(exported.find("Jabber"), std::string::npos);
}

// Runs each TEST_P above once per format. A format added here must be one that ReadExport can read
// back as well.
INSTANTIATE_TEST_SUITE_P(Formats, HistoryExportTest,
                         ::testing::Values(ExportFormat::kPlainText, ExportFormat::kHtml));

}  // namespace
}  // namespace quillo::testing
