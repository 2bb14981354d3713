// The settings store against files it did not write: numbers beyond any range, a file far larger
// than the program ever writes, and other kinds of file in place of quillo.cfg.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/model/protocol_id.h"
#include "platform/files.h"
#include "storage/settings_reader.h"
#include "storage/settings_store.h"
#include "temp_folder.h"

namespace quillo {
namespace {

using testing::ReadAll;
using testing::WriteAll;

// Each test puts something at File() first and only then opens a store on the folder.
class SettingsHostileFileTest : public ::testing::Test {
  protected:
    // The folder has to exist beforehand, because the tests place quillo.cfg in it themselves.
    SettingsHostileFileTest() { EXPECT_TRUE(platform::MakePrivateFolder(Folder())); }

    std::string Folder() const { return temp_.Path("Quillo"); }
    std::string File() const { return Folder() + "/quillo.cfg"; }
    std::unique_ptr<SettingsStore> Open() {
        SettingsStoreOptions options;
        options.use_secret_service = false;
        return std::make_unique<SettingsStore>(Folder(), std::move(options));
    }

    testing::TempFolder temp_;
};

TEST_F(SettingsHostileFileTest, NumbersBeyondAnyRangeReadAsSomeNumberWithoutOverflow) {
    // -9223372036854775808 is the lowest 64-bit number, whose negation does not fit in 64 bits;
    // the Codepage value is beyond even that, and OnlineOnly has a minus sign with no digits after
    // it.
    WriteAll(
        File(),
        "Attempts:-9223372036854775808\rCodepage:-99999999999999999999\r"
        "MSN_port:-9223372036854775808\rMSN_status:-9223372036854775808\rOnlineOnly:-\xff\xff\r");
    auto store = Open();
    ASSERT_TRUE(store->Loaded());
    EXPECT_EQ(store->Attempts(), 0);
    // The results of these two are left open; the calls are here to run the conversion on the
    // values above.
    store->Codepage();
    store->OnlineOnly();
    const AccountRecord msn = store->LoadAccount(kMsn);
    // An unusable port or status gives way to the account's usual one.
    EXPECT_EQ(msn.port, 1863);
    EXPECT_EQ(msn.status, kStatusOnline);
}

// The program's own file is a few kilobytes; one past the limit is not its own, and reading it
// line by line into the table would take time and memory without bound.
TEST_F(SettingsHostileFileTest, FileLargerThanAnySettingsFileIsNotReadNorOverwritten) {
    std::string huge = "Attempts:3\r";
    // The loop ends only once the size has passed the limit. Each key carries the size so far, so
    // the keys differ; the first is k11, after the 11 bytes of "Attempts:3\r".
    while (huge.size() <= static_cast<size_t>(SettingsReader::kMaxFileBytes))
        huge += "k" + std::to_string(huge.size()) + ":v\r";
    WriteAll(File(), huge);
    {
        auto store = Open();
        EXPECT_FALSE(store->Loaded());
        // 10, not the 3 of the first line: nothing from the file is taken over.
        EXPECT_EQ(store->Attempts(), 10);
        EXPECT_EQ(store->Table().Find("k11"), nullptr);
        // Saving after a failed load would replace the unread file with defaults.
        EXPECT_FALSE(store->Save());
    }
    EXPECT_EQ(ReadAll(File()), huge);
}

TEST_F(SettingsHostileFileTest, FileAtTheLimitIsRead) {
    std::string full = "Attempts:3\r";
    // The 8 is "filler:" (7 bytes) and the final carriage return (1), so with the 11 bytes already
    // there the file comes to exactly the limit.
    full += "filler:" +
            std::string(static_cast<size_t>(SettingsReader::kMaxFileBytes) - full.size() - 8, 'x') +
            "\r";
    ASSERT_EQ(full.size(), static_cast<size_t>(SettingsReader::kMaxFileBytes));
    WriteAll(File(), full);
    auto store = Open();
    EXPECT_TRUE(store->Loaded());
    EXPECT_EQ(store->Attempts(), 3);
}

TEST_F(SettingsHostileFileTest, FifoInPlaceOfTheFileIsNeitherWaitedForNorReplaced) {
    // A plain blocking open of a FIFO for reading waits for a writer, and there is none here.
    ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
    {
        auto store = Open();
        EXPECT_FALSE(store->Loaded());
        EXPECT_EQ(store->Attempts(), 10);
        EXPECT_FALSE(store->Save());
    }
    struct stat st {};
    // lstat looks at the name itself and would not follow a link.
    ASSERT_EQ(lstat(File().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SettingsHostileFileTest, SymlinkInPlaceOfTheFileIsReadButSavingNeverWritesThroughIt) {
    const std::string elsewhere = temp_.Path("elsewhere.txt");
    WriteAll(elsewhere, "Attempts:4\r");
    ASSERT_EQ(symlink(elsewhere.c_str(), File().c_str()), 0);
    {
        auto store = Open();
        EXPECT_EQ(store->Attempts(), 4);
        store->SetAttempts(2);
        // The new file takes the place of the link instead of being written through it, so the
        // target below keeps its 4.
        EXPECT_TRUE(store->Save());
    }
    EXPECT_EQ(ReadAll(elsewhere), "Attempts:4\r");
    struct stat st {};
    ASSERT_EQ(lstat(File().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(Open()->Attempts(), 2);
}

TEST_F(SettingsHostileFileTest, BinaryGarbageLoadsWithoutHarm) {
    std::string garbage;
    // Repeatable bytes, so a failure can be run again; without i / 7 the pattern would repeat
    // every 256 bytes.
    for (int i = 0; i < 20000; ++i) garbage.push_back(static_cast<char>((i * 131 + i / 7) & 0xFF));
    WriteAll(File(), garbage);
    auto store = Open();
    EXPECT_TRUE(store->Loaded());
    EXPECT_TRUE(store->Save());
    EXPECT_TRUE(Open()->Loaded());
}

}  // namespace
}  // namespace quillo
