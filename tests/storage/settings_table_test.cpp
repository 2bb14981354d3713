/*
 * Pins down how SettingsTable places its entries and what WriteSettings makes of them. A key's
 * byte sum selects one of 200 buckets, and lines are written bucket by bucket, in order of arrival
 * within each. The order of lines in the settings file therefore depends on the hash, and changing
 * it would reorder saved files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/settings_table.h"
#include "storage/settings_writer.h"

namespace quillo {
namespace {

// Collects the keys in the order in which ForEach visits them.
std::vector<std::string> KeysInOrder(const SettingsTable& table) {
    std::vector<std::string> keys;
    table.ForEach([&](const SettingsEntry& e) { keys.push_back(e.key.ToStd()); });
    return keys;
}

TEST(SettingsTable, BucketIsTheUnsignedByteSumModulo200) {
    EXPECT_EQ(SettingsTable::BucketOf(""), 0);
    EXPECT_EQ(SettingsTable::BucketOf("a"), 97);
    EXPECT_EQ(SettingsTable::BucketOf("ab"), 195);
    EXPECT_EQ(SettingsTable::BucketOf("zz"), 44);    // 244
    // As a signed char this byte would be -1; taken as unsigned it gives 255 - 200 = 55.
    EXPECT_EQ(SettingsTable::BucketOf("\xff"), 55);  // bytes count as 0..255
    // The sum is 786, which leaves bucket 186.
    EXPECT_EQ(SettingsTable::BucketOf("MSN_port"),
              (77 + 83 + 78 + 95 + 112 + 111 + 114 + 116) % 200);
}

// Bucket order first, then the order in which keys of one bucket arrived.
TEST(SettingsTable, WritesLinesInBucketThenChainOrder) {
    SettingsTable table;
    table.Set("zz", "2");    // bucket 44
    table.Set("b", "4");     // 98
    table.Set("a", "3");     // 97
    table.Set("ba", "6");    // 195
    table.Set("ab", "5");    // 195, after "ba" in its chain
    table.Set("\x01", "1");  // 1
    EXPECT_EQ(WriteSettings(table), std::string("\x01:1\rzz:2\ra:3\rb:4\rba:6\rab:5\r"));
}

TEST(SettingsTable, ReplacingKeepsPlaceAndSequence) {
    SettingsTable table;
    table.Set("ba", "1");
    table.Set("ab", "2");
    // Overwrites the value in place: "ba" keeps sequence 0 and stays ahead of "ab" in their shared
    // bucket 195.
    table.Set("ba", "changed");
    ASSERT_EQ(table.Size(), 2);
    EXPECT_EQ(table.Find("ba")->value.ToStd(), "changed");
    EXPECT_EQ(table.Find("ba")->sequence, 0);
    EXPECT_EQ(table.Find("ab")->sequence, 1);
    EXPECT_EQ(KeysInOrder(table), (std::vector<std::string>{"ba", "ab"}));
    EXPECT_EQ(table.Find("missing"), nullptr);
}

TEST(SettingsTable, KeysAndValuesAreCutAt128Bytes) {
    SettingsTable table;
    const std::string long_key(140, 'k');
    table.Set(long_key, std::string(200, 'v'));
    // The lookup key is cut like the stored one, so all 140 bytes still find the entry.
    const SettingsEntry* e = table.Find(long_key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->key.Length(), 128);
    EXPECT_EQ(e->value.Length(), 128);
    EXPECT_EQ(table.Find(std::string(128, 'k')), e);  // the same stored key
    EXPECT_EQ(table.Find(std::string(127, 'k')), nullptr);
}

TEST(SettingsTable, EmptyTableWritesNothing) { EXPECT_EQ(WriteSettings(SettingsTable()), ""); }

}  // namespace
}  // namespace quillo
