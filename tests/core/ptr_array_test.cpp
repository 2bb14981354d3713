/*
 * Checks an array that owns its elements through pointer slots: how it grows, which slots stay
 * null, and how the top index follows additions, removals and truncation. The top is the highest
 * used index, so an empty array has -1.
 */
#include "core/ptr_array.h"

#include <gtest/gtest.h>

#include <string>

namespace quillo {
namespace {

TEST(PtrArray, AtGrowsByTensAndCreatesDefault) {
    PtrArray<std::string> a;
    EXPECT_EQ(a.Capacity(), 50);
    EXPECT_EQ(a.Top(), -1);
    // The 50 initial slots end at index 49, so 57 forces growth to the next ten, 60. The skipped
    // slots stay null.
    std::string* slot = a.At(57);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(a.Capacity(), 60);
    EXPECT_EQ(a.Top(), 57);
    for (int i = 0; i < 57; ++i) EXPECT_EQ(a.Get(i), nullptr);
    EXPECT_EQ(a.At(-1), nullptr);
}

TEST(PtrArray, ElementsKeepTheirAddressWhenGrowing) {
    PtrArray<std::string> a;
    std::string* first = a.At(0);
    *first = "kept";
    for (int i = 0; i < 500; ++i) a.Add(std::to_string(i));
    EXPECT_EQ(a.Get(0), first);
    EXPECT_EQ(*first, "kept");
    EXPECT_EQ(a.Top(), 500);
    EXPECT_GT(a.Capacity(), 500);
}

TEST(PtrArray, RemoveAtMovesLaterSlotsDown) {
    PtrArray<std::string> a;
    a.Add("a");
    a.Add("b");
    a.Add("c");
    a.RemoveAt(1);
    EXPECT_EQ(a.Top(), 1);
    EXPECT_EQ(*a.Get(1), "c");
    EXPECT_EQ(a.Get(2), nullptr);
    a.RemoveAt(7);  // past the top: ignored
    EXPECT_EQ(a.Top(), 1);
}

TEST(PtrArray, Truncate) {
    PtrArray<std::string> a;
    for (int i = 0; i < 5; ++i) a.Add(std::to_string(i));
    // The argument is a count, not an index: 2 keeps slots 0 and 1.
    a.Truncate(2);
    EXPECT_EQ(a.Top(), 1);
    EXPECT_EQ(a.Get(2), nullptr);
    a.Truncate(75);  // beyond the slots: grows
    EXPECT_EQ(a.Capacity(), 80);
    EXPECT_EQ(a.Top(), 1);
}

}  // namespace
}  // namespace quillo
