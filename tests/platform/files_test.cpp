/*
 * Checks file replacement, limited reading and private folder creation on a real file system. Each
 * test gets its own temporary folder, made in SetUp and deleted with its content in TearDown, so
 * tests share no files.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace quillo::platform {
namespace {

// The fault steps of ReplaceFile are exercised through the settings store's tests; these cover
// the helpers' own contract.
class FilesTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so the pattern must be a
        // writable array.
        char pattern[] = "/tmp/quillo-files-XXXXXX";
        folder_ = ::mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string folder_;
};

TEST_F(FilesTest, ReplaceLeavesOnlyTheNewContentWithMode0600) {
    const std::string path = folder_ + "/f.cfg";
    // The longer text goes first so that bytes left over from it would show in the second read.
    ASSERT_TRUE(ReplaceFile(path, "a much longer first content"));
    ASSERT_TRUE(ReplaceFile(path, "short"));
    EXPECT_EQ(ReadFileLimited(path, 100), "short");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}),
              1);  // no temporary left
}

TEST_F(FilesTest, FoldersAndLimitedReads) {
    const std::string nested = folder_ + "/a/b";
    ASSERT_TRUE(MakePrivateFolder(nested));
    ASSERT_TRUE(MakePrivateFolder(nested));  // existing is fine
    struct stat st {};
    ASSERT_EQ(::stat(nested.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(ReadFileLimited(nested + "/missing", 10).has_value());
    ASSERT_TRUE(ReplaceFile(nested + "/x", "0123456789"));
    // A file over the limit is cut to its first bytes, while a missing one gives no value.
    EXPECT_EQ(ReadFileLimited(nested + "/x", 4), "0123");
    EXPECT_FALSE(ReplaceFile(folder_ + "/no/such/folder/x", "y"));
}

TEST_F(FilesTest, ExistingFolderOpenToOthersIsMadePrivate) {
    const std::string wide = folder_ + "/wide";
    ASSERT_EQ(::mkdir(wide.c_str(), 0755), 0);
    // mkdir's mode is filtered by the umask; chmod makes the group and other bits certain.
    ASSERT_EQ(::chmod(wide.c_str(), 0775), 0);
    ASSERT_TRUE(MakePrivateFolder(wide));
    struct stat st {};
    ASSERT_EQ(::stat(wide.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace quillo::platform
