/*
 * Exercises SettingsStore against real files in a fresh temporary folder: defaults, parsing, typed
 * access, saving and failed saves. A typical test writes raw bytes with Prepare, builds a store
 * with Open, which reads them at once, and then checks either the getters or the bytes left on
 * disk. A store also saves when it is destroyed, so Prepare has to run before Open, and a test
 * that reads back a saved value ends the first store's life or calls Save first. Failures are
 * produced by a hook that refuses one chosen file step.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/model/protocol_id.h"
#include "platform/files.h"
#include "storage/settings_store.h"
#include "storage/settings_writer.h"
#include "temp_folder.h"

namespace quillo {
namespace {

using testing::ReadAll;
using testing::WriteAll;

// The fixture is built anew for each test, so no settings file is carried from one test to the
// next.
class SettingsStoreTest : public ::testing::Test {
  protected:
    // A folder two levels below the temporary one, so that creating it is part of the test.
    std::string Folder() const { return temp_.Path("config/Quillo"); }
    std::string File() const { return Folder() + "/quillo.cfg"; }

    // Turns the secret service off so that results do not depend on a keyring of the machine
    // running the tests. Without a hook the file steps run normally.
    SettingsStoreOptions Options(platform::FileFaultHook fault = {}) {
        SettingsStoreOptions options;
        options.use_secret_service = false;
        options.file_fault = std::move(fault);
        return options;
    }
    // Each call reads the file again into a new store; two stores share nothing but the file on
    // disk.
    std::unique_ptr<SettingsStore> Open(platform::FileFaultHook fault = {}) {
        return std::make_unique<SettingsStore>(Folder(), Options(std::move(fault)));
    }
    // Writes the settings file before the store reads it.
    void Prepare(const std::string& bytes) {
        // ASSERT_TRUE returns from the function it stands in, which is why Prepare has to return
        // void.
        ASSERT_TRUE(platform::MakePrivateFolder(Folder()));
        WriteAll(File(), bytes);
    }
    // Reads through a 128-byte buffer, so longer texts cannot be seen whole through this helper.
    std::string Text(const SettingsStore& store, StrView8 key) {
        StrBuf8<128> out;
        store.GetText(key, out);
        return out.ToStd();
    }

    // Outlives the stores that are local to a test body, so their save on destruction still finds
    // the folder.
    testing::TempFolder temp_;
};

// Opening creates both missing folder levels and an empty file with owner-only modes. The defaults
// are answered from memory: the file is still empty while MSN_port already reads 1863. A key
// without a default reads as 0 or as an empty text.
TEST_F(SettingsStoreTest, AbsentFileIsCreatedEmptyAndDefaultsApply) {
    auto store = Open();
    EXPECT_TRUE(store->Loaded());
    EXPECT_TRUE(testing::Exists(File()));
    EXPECT_EQ(ReadAll(File()), "");
    EXPECT_EQ(testing::ModeOf(File()), 0600);
    EXPECT_EQ(testing::ModeOf(Folder()), 0700);
    EXPECT_EQ(testing::ModeOf(temp_.Path("config")), 0700);

    EXPECT_EQ(store->Attempts(), 10);
    EXPECT_EQ(store->GetInt("MSN_port"), 1863);
    EXPECT_EQ(store->Codepage(), 0);
    EXPECT_FALSE(store->Autoconnect());
    EXPECT_FALSE(store->WithGroups());
    EXPECT_EQ(Text(*store, "ICQ_host"), "login.icq.com");
    EXPECT_EQ(Text(*store, "NewMsgSoundFile"), "");
    EXPECT_EQ(store->GetInt("NoSuchKey"), 0);
    EXPECT_EQ(Text(*store, "NoSuchKey"), "");
}

// One row of expected connection defaults, compared with the record that LoadAccount builds when
// the file is empty.
struct ServiceDefaults {
    int32_t service;
    const char* host;
    int32_t port;
    uint8_t secure;
};

TEST_F(SettingsStoreTest, AccountsFromDefaults) {
    auto store = Open();
    for (const ServiceDefaults& d : {ServiceDefaults{kIcq, "login.icq.com", 5190, 0},
                                     ServiceDefaults{kAol, "login.oscar.aol.com", 5190, 0},
                                     ServiceDefaults{kMsn, "messenger.hotmail.com", 1863, 0},
                                     ServiceDefaults{kYahoo, "scs.msg.yahoo.com", 5050, 0},
                                     ServiceDefaults{kJabber, "jabber.org", 5222, 0},
                                     ServiceDefaults{kGoogleTalk, "talk.google.com", 5223, 1}}) {
        SCOPED_TRACE(d.service);
        const AccountRecord a = store->LoadAccount(d.service);
        EXPECT_EQ(a.protocol, d.service);
        EXPECT_EQ(a.host.ToStd(), d.host);
        EXPECT_EQ(a.port, d.port);
        EXPECT_EQ(a.secure, d.secure);
        EXPECT_EQ(a.status, kStatusOnline);
        EXPECT_EQ(a.attempts_left, 10);
        EXPECT_TRUE(a.login.IsEmpty());
        EXPECT_TRUE(a.password.IsEmpty());
    }
}

// A service number without settings gives a fixed record rather than an error. The file says
// Attempts:3 to show that attempts_left, 1 here, does not come from the settings in this case.
TEST_F(SettingsStoreTest, UnknownServiceGivesThePlaceholderAccount) {
    Prepare("Attempts:3\r");
    auto store = Open();
    for (int32_t service : {0, 7, -1, 100}) {
        const AccountRecord a = store->LoadAccount(service);
        EXPECT_EQ(a.protocol, -1);
        EXPECT_EQ(a.port, -1);
        EXPECT_EQ(a.status, 1);
        EXPECT_EQ(a.attempts_left, 1);
        EXPECT_TRUE(a.host.IsEmpty());
        EXPECT_TRUE(a.login.IsEmpty());
        EXPECT_EQ(a.secure, 0);
    }
}

TEST_F(SettingsStoreTest, ReadsLinesWithColonsSkipsJunkAndTakesTheLastLine) {
    // The first colon ends the key, so the login is "a:b". "junk" has no colon and is dropped, and
    // the last line counts although no carriage return closes it.
    Prepare("MSN_login:a:b\rjunk\rAttempts:3");
    auto store = Open();
    const AccountRecord msn = store->LoadAccount(kMsn);
    EXPECT_EQ(msn.login.ToStd(), "a:b");
    EXPECT_EQ(msn.attempts_left, 3);
    EXPECT_EQ(store->Attempts(), 3);
    EXPECT_EQ(store->Table().Find("junk"), nullptr);
}

// File content and the account values expected after loading it; a null host is not used.
struct AccountFixup {
    const char* file;
    int32_t port;
    int32_t status;
    const char* host;
};

TEST_F(SettingsStoreTest, AccountValuesOutOfRangeBecomeDefaults) {
    for (const AccountFixup& c : {
             // Zero and empty values fall back to the defaults here, and so do status 9 and port
             // 70000, which is above the 16-bit limit of 65535. The last row has usable values and
             // must come through unchanged, so the check cannot pass by applying defaults blindly.
             AccountFixup{"MSN_status:0\rMSN_port:0\rMSN_host:\r", 1863, 1,
                          "messenger.hotmail.com"},
             AccountFixup{"MSN_status:9\rMSN_port:70000\r", 1863, 1, "messenger.hotmail.com"},
             AccountFixup{"MSN_status:5\rMSN_port:1864\rMSN_host:m.example\r", 1864, 5,
                          "m.example"},
         }) {
        SCOPED_TRACE(c.file);
        Prepare(c.file);
        auto store = Open();
        const AccountRecord a = store->LoadAccount(kMsn);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.host.ToStd(), c.host);
    }
}

TEST_F(SettingsStoreTest, SavedAccountReadsBack) {
    {
        auto store = Open();
        AccountRecord yahoo(kYahoo, "y.example", 5051, "someone", "pw", kStatusAway, 3);
        store->SaveAccount(yahoo);
        const std::string before = WriteSettings(store->Table());
        // Service 9 is unknown. Comparing the whole serialized table before and after catches a
        // stray key under whatever name it might be stored.
        store->SaveAccount(AccountRecord(9, "x", 1, "x", "x", 1, 1));
        EXPECT_EQ(WriteSettings(store->Table()), before);  // no keys for an unknown service
        EXPECT_TRUE(store->Save());
    }
    // The first store is gone by now, so these values can only come from the file.
    auto store = Open();
    const AccountRecord a = store->LoadAccount(kYahoo);
    EXPECT_EQ(a.host.ToStd(), "y.example");
    EXPECT_EQ(a.port, 5051);
    EXPECT_EQ(a.login.ToStd(), "someone");
    EXPECT_EQ(a.password.ToStd(), "pw");
    EXPECT_EQ(a.status, kStatusAway);
    EXPECT_EQ(a.attempts_left, 10);  // from "Attempts", not from the saved record
}

// A file value and the getter that interprets it. The member pointer lets one loop cover getters
// with different rules.
struct FlagCase {
    const char* key;
    const char* value;
    bool (SettingsStore::*read)() const;
    bool expected;
};

// Some flags count only "1" as on, the contact list flags count any non-zero value.
TEST_F(SettingsStoreTest, FlagReaders) {
    for (const FlagCase& c : {
             FlagCase{"Autoconnect", "1", &SettingsStore::Autoconnect, true},
             FlagCase{"Autoconnect", "2", &SettingsStore::Autoconnect, false},
             FlagCase{"SendByEnter", "2", &SettingsStore::SendByEnter, false},
             FlagCase{"NewMsgSound", "1", &SettingsStore::NewMsgSound, true},
             FlagCase{"UserOnlineSound", "3", &SettingsStore::UserOnlineSound, false},
             FlagCase{"NewMsgVibrate", "1", &SettingsStore::NewMsgVibrate, true},
             FlagCase{"UserOnlineVibrate", "0", &SettingsStore::UserOnlineVibrate, false},
             FlagCase{"OnlineOnly", "2", &SettingsStore::OnlineOnly, true},
             FlagCase{"OnlineOnly", "0", &SettingsStore::OnlineOnly, false},
             FlagCase{"WithGroups", "5", &SettingsStore::WithGroups, true},
         }) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // The store of the previous pass was destroyed at the end of the loop body, so its save
        // cannot overwrite the content prepared here.
        Prepare(std::string(c.key) + ":" + c.value + "\r");
        auto store = Open();
        // The outer parentheses are needed because a call binds tighter than .*, and the store is
        // dereferenced first because unique_ptr has no ->* operator.
        EXPECT_EQ(((*store).*c.read)(), c.expected);
    }
}

// Flags are stored as "1" or "0" and numbers as decimal text, the same forms that the getters read
// from a file.
TEST_F(SettingsStoreTest, TypedSettersStoreTheFileForms) {
    auto store = Open();
    store->SetAutoconnect(true);
    store->SetOnlineOnly(true);
    store->SetWithGroups(false);
    store->SetCodepage(1251);
    store->SetAttempts(4);
    store->SetNewMsgSoundFile("/usr/share/sounds/alert.wav");
    EXPECT_EQ(Text(*store, "Autoconnect"), "1");
    EXPECT_EQ(Text(*store, "OnlineOnly"), "1");
    EXPECT_EQ(Text(*store, "WithGroups"), "0");
    EXPECT_EQ(Text(*store, "Codepage"), "1251");
    EXPECT_EQ(store->Attempts(), 4);
    StrBuf8<128> sound;
    store->NewMsgSoundFile(sound);
    EXPECT_EQ(sound.ToStd(), "/usr/share/sounds/alert.wav");
}

TEST_F(SettingsStoreTest, NumbersAndTexts) {
    auto store = Open();
    store->SetInt("N", -1);
    EXPECT_EQ(store->GetInt("N"), -1);
    store->SetInt("N", 2147483647);
    EXPECT_EQ(Text(*store, "N"), "2147483647");
    // A refused number leaves the earlier one in place. The largest value stored above,
    // 2147483647, has 10 characters.
    store->SetInt("N", 12345678901);  // 11 characters: not stored
    EXPECT_EQ(store->GetInt("N"), 2147483647);
    // 'a' is 97 and '0' is 48, so the second digit counts as 49 and the result is 10 + 49 = 59.
    store->SetText("N", "1a");  // read digit by digit, without validation
    EXPECT_EQ(store->GetInt("N"), 1 * 10 + ('a' - '0'));

    store->SetText("Long", std::string(200, 'v'));
    EXPECT_EQ(Text(*store, "Long").size(), 128u);
}

// A carriage return would end the line in the file and turn the rest into a line of its own.
TEST_F(SettingsStoreTest, TextsCannotAddLinesToTheFile) {
    {
        auto store = Open();
        // The carriage return is removed and the rest kept. The colon may stay, since only the
        // first one on a line separates key and value. Keys with either character are refused
        // outright, because they could not be read back as the same key.
        store->SetText("MSN_login", "me\rAutoconnect:1");
        store->SetText("Bad:key", "x");
        store->SetText("Bad\rkey", "x");
        EXPECT_EQ(store->Table().Find("Bad:key"), nullptr);
        EXPECT_EQ(store->Table().Find("Bad\rkey"), nullptr);
        EXPECT_TRUE(store->Save());
    }
    auto store = Open();
    EXPECT_EQ(Text(*store, "MSN_login"), "meAutoconnect:1");
    EXPECT_FALSE(store->Autoconnect());
}

TEST_F(SettingsStoreTest, SaveWritesKeyColonValueCarriageReturnOnly) {
    auto store = Open();
    EXPECT_TRUE(store->Save());
    const std::string file = ReadAll(File());
    // The table holds the defaults too, so the first explicit save writes them out, including
    // empty ones such as ICQ_passwd.
    EXPECT_EQ(file, WriteSettings(store->Table()));
    EXPECT_EQ(file.find('\n'), std::string::npos);
    EXPECT_NE(file.find("MSN_port:1863\r"), std::string::npos);
    EXPECT_NE(file.find("Attempts:10\r"), std::string::npos);
    EXPECT_NE(file.find("ICQ_passwd:\r"), std::string::npos);
    EXPECT_EQ(file.back(), '\r');
}

TEST_F(SettingsStoreTest, UnknownKeysAreKeptAndWrittenBack) {
    Prepare("Future_option:some value\rAttempts:2\r");
    {
        auto store = Open();
        store->SetAttempts(5);
    }  // saved on destruction
    const std::string file = ReadAll(File());
    EXPECT_NE(file.find("Future_option:some value\r"), std::string::npos);
    EXPECT_NE(file.find("Attempts:5\r"), std::string::npos);
}

TEST_F(SettingsStoreTest, ShorterContentLeavesNoOldBytes) {
    const std::string old_tail(90, 'T');
    // Makes the old file over 3000 bytes long, so leftovers of it would show after the much
    // shorter save. The line with the 3000-byte key must not be taken into the table either, or
    // its run of T would be written back.
    Prepare("Note:" + old_tail + "\r" + std::string(3000, 'j') + ":" + old_tail + "\r");
    auto store = Open();
    store->SetText("Note", "short");
    ASSERT_TRUE(store->Save());
    const std::string file = ReadAll(File());
    EXPECT_EQ(file, WriteSettings(store->Table()));
    EXPECT_NE(file.find("Note:short\r"), std::string::npos);
    EXPECT_EQ(file.find("TTTT"), std::string::npos);
}

// Lines end at carriage returns only: a line feed stays part of the next key, and such a key is
// written back as it was read.
TEST_F(SettingsStoreTest, CrLfFileKeepsLineFeedsInKeys) {
    // The second key is read as "\nCodepage", so Codepage() keeps its default of 0. The final line
    // feed forms a line without a colon and is dropped.
    Prepare("Attempts:3\r\nCodepage:1251\r\n");
    auto store = Open();
    EXPECT_EQ(store->Attempts(), 3);
    EXPECT_EQ(store->Codepage(), 0);
    EXPECT_EQ(Text(*store, "\nCodepage"), "1251");
    ASSERT_TRUE(store->Save());
    EXPECT_NE(ReadAll(File()).find("\nCodepage:1251\r"), std::string::npos);
}

TEST_F(SettingsStoreTest, SavedFileIsPrivateWhateverItWasBefore) {
    Prepare("Attempts:2\r");
    // Loosens the mode after Prepare, so that 0600 can only be the result of the save.
    ASSERT_EQ(::chmod(File().c_str(), 0644), 0);
    auto store = Open();
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(testing::ModeOf(File()), 0600);
}

TEST_F(SettingsStoreTest, DestructionSaves) {
    // The temporary store dies at the end of this statement, which writes the 7 before the next
    // line opens the file.
    Open()->SetAttempts(7);
    EXPECT_EQ(Open()->Attempts(), 7);
}

// A crash or a full disk at any step before the rename leaves the old file as it was.
TEST_F(SettingsStoreTest, InterruptedSaveLeavesTheOldFile) {
    const std::string original = "Attempts:3\rMSN_login:someone\r";
    for (platform::FileStep step : {platform::FileStep::kCreateTemp, platform::FileStep::kWrite,
                                    platform::FileStep::kSyncFile, platform::FileStep::kRename}) {
        SCOPED_TRACE(static_cast<int>(step));
        Prepare(original);
        // The hook returns false for the step that is to fail and true for the others. It stays in
        // force when the store is destroyed, so that save fails as well, and Prepare restores the
        // content for the next step.
        auto store = Open([step](platform::FileStep s) { return s != step; });
        store->SetAttempts(9);
        store->SetText("MSN_login", "");
        EXPECT_FALSE(store->Save());
        EXPECT_EQ(ReadAll(File()), original);
        EXPECT_FALSE(testing::Exists(platform::TemporaryFileFor(File())));
    }
}

TEST_F(SettingsStoreTest, LeftoverOfACrashedSaveIsIgnoredAndReplaced) {
    Prepare("Attempts:3\r");
    // Half-written content with a different number: reading 99 would mean that the leftover was
    // taken for the settings.
    WriteAll(platform::TemporaryFileFor(File()), "Attempts:99\rhalf a li");
    auto store = Open();
    EXPECT_EQ(store->Attempts(), 3);
    store->SetAttempts(4);
    ASSERT_TRUE(store->Save());
    EXPECT_FALSE(testing::Exists(platform::TemporaryFileFor(File())));
    // The first store is still alive, so the 4 comes from the explicit Save and not from its
    // destruction.
    EXPECT_EQ(Open()->Attempts(), 4);
}

// Saving defaults over a file that could not be read would lose the accounts in it.
TEST_F(SettingsStoreTest, FileThatCouldNotBeReadIsNeverOverwritten) {
    const std::string original = "Attempts:3\rMSN_login:someone\r";
    Prepare(original);
    {
        auto store = Open([](platform::FileStep s) { return s != platform::FileStep::kRead; });
        EXPECT_FALSE(store->Loaded());
        EXPECT_EQ(store->Attempts(), 10);
        // Gives the store a change worth saving. The file is compared after the block, which
        // covers both the refused Save and the destructor.
        store->SetAttempts(1);
        EXPECT_FALSE(store->Save());
    }
    EXPECT_EQ(ReadAll(File()), original);
}

// An empty folder path leaves the store usable in memory, but it reports neither a load nor a save
// as successful.
TEST_F(SettingsStoreTest, NoFolderMeansDefaultsOnly) {
    SettingsStore store("", Options());
    EXPECT_FALSE(store.Loaded());
    EXPECT_EQ(store.Attempts(), 10);
    EXPECT_FALSE(store.Save());
}

}  // namespace
}  // namespace quillo
