/*
 * Checks the naming rules for packages: how a path becomes a file name without blanks and then a
 * component name, which names count as cabinets or as usable components, and the exact description
 * text.
 */
#include "desktop/package_file.h"

#include <gtest/gtest.h>

namespace deskferry {
namespace {

struct NameCase {
    const char* file;
    const char* packed;
    const char* stem;
};

class PackageNames : public testing::TestWithParam<NameCase> {};

// The stem is taken from the packed name and ends at the first dot, so "BigGame.1.CAB" gives
// "BigGame" and ".cab" gives nothing.
TEST_P(PackageNames, PackedNameAndStem) {
    const std::string packed = PackedName(GetParam().file);
    EXPECT_EQ(packed, GetParam().packed);
    EXPECT_EQ(PackageStem(packed), GetParam().stem);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackageNames,
    testing::Values(NameCase{"/home/u/Big Game.1.CAB", "BigGame.1.CAB", "BigGame"},
                    NameCase{"archivecab", "archivecab", "archivecab"},
                    NameCase{"a b c.cab", "abc.cab", "abc"}, NameCase{".cab", ".cab", ""}));

TEST(PackageFile, CabTestOnLastThreeCharacters) {
    EXPECT_TRUE(IsCabFileName("Big Game.1.CAB"));
    EXPECT_TRUE(IsCabFileName("archivecab"));
    EXPECT_TRUE(IsCabFileName("x.CaB"));
    EXPECT_FALSE(IsCabFileName("notes.txt"));
    // Fewer than three characters cannot match.
    EXPECT_FALSE(IsCabFileName("ab"));
}

// The stem becomes a folder name, so it must not be empty, climb to the parent or contain a
// separator.
TEST(PackageFile, UnsafeStemsAreRefused) {
    EXPECT_TRUE(IsSafeStem("BigGame"));
    EXPECT_FALSE(IsSafeStem(""));
    EXPECT_FALSE(IsSafeStem(".."));
    EXPECT_FALSE(IsSafeStem("a/b"));
}

TEST(PackageFile, DescriptionFileLines) {
    EXPECT_EQ(DescriptionFileText("BigGame", "BigGame.1.CAB"),
              "[CEAppManager]\r\nVersion = 1.0\r\nComponent = BigGame\r\n\r\n[BigGame]\r\n"
              "Description = BigGame\r\nCabFiles = BigGame.1.CAB");
}

}  // namespace
}  // namespace deskferry
