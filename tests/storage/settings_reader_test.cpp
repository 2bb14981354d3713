/*
 * Checks how the text of a settings file becomes a table of keys and values. A list of odd inputs
 * goes through ParseSettings and is compared entry by entry, whatever their order. Other tests
 * feed the same text to SettingsReader in pieces, closed by Finish, or send a table through
 * WriteSettings and back, and expect the same entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "storage/settings_reader.h"
#include "storage/settings_writer.h"

namespace quillo {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries EntriesOf(const SettingsTable& table) {
    Entries out;
    table.ForEach(
        [&](const SettingsEntry& e) { out.emplace_back(e.key.ToStd(), e.value.ToStd()); });
    return out;
}

// Takes its argument by value, so sorting leaves the caller's list alone. With both sides sorted,
// the cases need not know the table's order.
Entries Sorted(Entries e) {
    std::sort(e.begin(), e.end());
    return e;
}

struct ReadCase {
    const char* name;
    std::string file;
    Entries expected;
};

// GoogleTest finds this by its name and argument type and prints the case name instead of the raw
// bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class SettingsReaderCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsReaderCases, ReadsTheLines) {
    SettingsTable table;
    ParseSettings(GetParam().file, table);
    EXPECT_EQ(Sorted(EntriesOf(table)), Sorted(GetParam().expected));
}

// The rules behind the cases: a line is cut to 200 bytes, split at its first colon, then key and
// value are cut to 100 each. A line with no colon left is dropped, as when the colon comes after
// 210 other bytes.
INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsReaderCases,
    ::testing::Values(
        ReadCase{"ColonsInValueJunkAndNoFinalCr",
                 "MSN_login:a:b\rjunk\rAttempts:3",
                 {{"MSN_login", "a:b"}, {"Attempts", "3"}}},
        ReadCase{"ValueOf150BytesKeeps100",
                 "K:" + std::string(150, 'v') + "\r",
                 {{"K", std::string(100, 'v')}}},
        // 250 bytes: cut to 200 (120 + ':' + 79), then the key to 100.
        ReadCase{"LineOf250Bytes",
                 std::string(120, 'k') + ":" + std::string(129, 'v') + "\rA:1\r",
                 {{std::string(100, 'k'), std::string(79, 'v')}, {"A", "1"}}},
        ReadCase{"ColonOnlyBeyondByte200", std::string(210, 'x') + ":v\rA:1", {{"A", "1"}}},
        // A line feed after the carriage return starts the next key.
        ReadCase{"CrLfLines", "A:1\r\nB:2\r\n", {{"A", "1"}, {"\nB", "2"}}},
        ReadCase{"EmptyLinesEmptyKeyEmptyValue", "\r\r:v\rk:\r", {{"", "v"}, {"k", ""}}},
        ReadCase{"LaterLineWins", "k:1\rk:2\r", {{"k", "2"}}}, ReadCase{"NothingAtAll", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The file is read in blocks of 1024 bytes; a line that crosses a block boundary is read whole.
TEST(SettingsReader, LineAcrossBlockBoundaryIsWhole) {
    // The filler lines grow from 4 to 7 bytes and end at 1023, so the B of Boundary is the last
    // byte of the first block and the rest falls in the second.
    std::string file;
    while (file.size() < 1020) file += "f:" + std::to_string(file.size()) + "\r";
    file += "Boundary:crossing over\r";
    ASSERT_LT(file.find("Boundary"), 1024u);
    ASSERT_GT(file.size(), 1024u);
    SettingsTable table;
    ParseSettings(file, table);
    ASSERT_NE(table.Find("Boundary"), nullptr);
    EXPECT_EQ(table.Find("Boundary")->value.ToStd(), "crossing over");
}

TEST(SettingsReader, PiecesOfAnySizeGiveTheSameTable) {
    // Holds a line without a colon, one whose colon is past byte 200, a value over 100 bytes and a
    // last line without a carriage return.
    std::string file = "MSN_login:a:b\rjunk\r" + std::string(230, 'z') +
                       ":x\r\nA:1\rB:" + std::string(150, 'b') + "\rC:3";
    SettingsTable whole;
    ParseSettings(file, whole);
    // 199, 200 and 201 lie around the line limit; 1 splits the text at every byte.
    for (size_t piece : {1u, 7u, 199u, 200u, 201u}) {
        SettingsTable table;
        SettingsReader reader(table);
        for (size_t at = 0; at < file.size(); at += piece)
            reader.Feed(StrView8(file).Mid(static_cast<int32_t>(at), static_cast<int32_t>(piece)));
        // C:3 has no carriage return, so it enters the table only here.
        reader.Finish();
        EXPECT_EQ(EntriesOf(table), EntriesOf(whole)) << "pieces of " << piece;
    }
}

TEST(SettingsReader, WhatItReadsIsWrittenBackAsRead) {
    SettingsTable first;
    // The last line has 99 + 1 + 120 = 220 bytes and is cut to 200, leaving a value of 100.
    // Written back it is exactly 200 bytes long, so the second reading cuts nothing more.
    ParseSettings("A:1\r\nB:2\r:only value\r" + std::string(99, 'k') + ":" + std::string(120, 'v'),
                  first);
    SettingsTable second;
    ParseSettings(WriteSettings(first), second);
    EXPECT_EQ(EntriesOf(second), EntriesOf(first));
}

}  // namespace
}  // namespace quillo
