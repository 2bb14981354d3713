/*
 * Follows account passwords from memory into quillo.cfg and back. They are stored encrypted, under
 * a key kept in quillo.key in the same folder, and read in clear through the store. Stores are
 * closed and opened anew on that folder, as separate runs would be, so the results come from the
 * disk. A stored password that cannot be decrypted reads as empty, but its text stays in the file
 * until a new password replaces it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/model/protocol_id.h"
#include "platform/files.h"
#include "storage/secrets/password_cipher.h"
#include "storage/settings_store.h"
#include "storage/stored_passwords.h"
#include "temp_folder.h"

namespace quillo {
namespace {

using testing::ReadAll;
using testing::WriteAll;

class SettingsPasswordsTest : public ::testing::Test {
  protected:
    std::string Folder() const { return temp_.root(); }
    std::string File() const { return Folder() + "/quillo.cfg"; }
    std::string KeyFile() const { return Folder() + "/quillo.key"; }

    std::unique_ptr<SettingsStore> Open() {
        SettingsStoreOptions options;
        // Leaves the key file as the place for the key, and keeps the tests away from the user's
        // own keyring.
        options.use_secret_service = false;
        return std::make_unique<SettingsStore>(Folder(), std::move(options));
    }
    // The value of key as it stands in the file.
    std::string StoredValue(const std::string& key) {
        const std::string file = ReadAll(File());
        const size_t at = file.find(key + ":");
        // Tells a missing line from a line with an empty value, which gives "".
        if (at == std::string::npos) return "<absent>";
        const size_t start = at + key.size() + 1;
        // For "MSN_passwd:abc\r" at the start of the file, start is 11 and the carriage return is
        // at 14, so 3 bytes are taken. Without a carriage return the rest of the file is taken.
        return file.substr(start, file.find('\r', start) - start);
    }
    // A file whose MSN password is the stored form of "secret".
    std::string EncryptedSecret() {
        {
            // Saving also creates the key file, which the stores opened later need to read this
            // password.
            auto store = Open();
            store->SetText("MSN_passwd", "secret");
            EXPECT_TRUE(store->Save());
        }
        return StoredValue("MSN_passwd");
    }

    testing::TempFolder temp_;
};

TEST_F(SettingsPasswordsTest, ClearPasswordOfAnOlderFileIsUsedAndStoredEncrypted) {
    WriteAll(File(), "MSN_login:me@example.com\rMSN_passwd:secret\r");
    {
        auto store = Open();
        EXPECT_EQ(store->LoadAccount(kMsn).password.ToStd(), "secret");
        ASSERT_TRUE(store->Save());
    }
    const std::string file = ReadAll(File());
    // The whole file is searched, so the clear text may not survive under another key either.
    EXPECT_EQ(file.find("secret"), std::string::npos);
    EXPECT_TRUE(IsEncryptedPassword(StoredValue("MSN_passwd")));
    EXPECT_EQ(StoredValue("ICQ_passwd"), "");  // empty passwords stay empty
    EXPECT_EQ(ReadAll(KeyFile()).size(), 32u);
    EXPECT_EQ(testing::ModeOf(KeyFile()), 0600);

    auto store = Open();
    EXPECT_EQ(store->LoadAccount(kMsn).password.ToStd(), "secret");
    StrBuf8<64> text;
    // GetText gives the clear password too, not the stored form.
    store->GetText("MSN_passwd", text);
    EXPECT_EQ(text.ToStd(), "secret");
}

TEST_F(SettingsPasswordsTest, UnchangedPasswordKeepsItsStoredForm) {
    const std::string stored = EncryptedSecret();
    {
        auto store = Open();
        // Saving an account with the password it was loaded with must not count as a new password.
        store->SaveAccount(store->LoadAccount(kMsn));
        ASSERT_TRUE(store->Save());
    }
    EXPECT_EQ(StoredValue("MSN_passwd"), stored);
}

// Whatever happened to the stored form, the password is empty, never garbage.
TEST_F(SettingsPasswordsTest, DamagedStoredPasswordReadsEmpty) {
    const std::string good = EncryptedSecret();
    std::string flipped = good;
    // Position 10 lies behind the enc1: marker, in the encoded part. Choosing between A and B
    // makes sure the character really changes.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    // In turn: one character changed, the end cut off, the marker with nothing after it,
    // characters that do not decode, and too few bytes. The last case is intact but stands under
    // another account's key, which shows that the stored form belongs to the key it was saved
    // under.
    for (const std::string& line : std::vector<std::string>{
             "MSN_passwd:" + flipped, "MSN_passwd:" + good.substr(0, good.size() - 4),
             "MSN_passwd:" + std::string(kEncryptedPasswordMarker.Sv()), "MSN_passwd:enc1:!!!!",
             "MSN_passwd:enc1:AAAA",
             "MSN_passwd:\rICQ_passwd:" + good,  // moved to another account's key
         }) {
        SCOPED_TRACE(line);
        WriteAll(File(), line + "\r");
        auto store = Open();
        EXPECT_TRUE(store->LoadAccount(kMsn).password.IsEmpty());
        // ICQ is checked as well because the last case puts the good text there.
        EXPECT_TRUE(store->LoadAccount(kIcq).password.IsEmpty());
    }
}

TEST_F(SettingsPasswordsTest, LostKeyGivesEmptyPasswordButKeepsTheStoredOne) {
    const std::string stored = EncryptedSecret();
    // The encrypted password stays in the file, but nothing can decrypt it now.
    ASSERT_EQ(::unlink(KeyFile().c_str()), 0);
    {
        auto store = Open();
        EXPECT_TRUE(store->LoadAccount(kMsn).password.IsEmpty());
        store->SaveAccount(store->LoadAccount(kMsn));  // as starting the account does
        ASSERT_TRUE(store->Save());
    }
    // The empty password that was loaded and saved back did not wipe the stored text, so it can be
    // read again if the key returns.
    EXPECT_EQ(StoredValue("MSN_passwd"), stored);

    // A new password replaces it, under a new key.
    {
        auto store = Open();
        store->SetText("MSN_passwd", "fresh");
        ASSERT_TRUE(store->Save());
    }
    EXPECT_NE(StoredValue("MSN_passwd"), stored);
    EXPECT_EQ(Open()->LoadAccount(kMsn).password.ToStd(), "fresh");
}

TEST_F(SettingsPasswordsTest, LongestPasswordSurvivesTheFile) {
    const std::string longest(kMaxPasswordLength, 'p');
    {
        auto store = Open();
        // The text is cut to kMaxPasswordLength when set. The 128-byte buffer below has room for
        // more, so it is not the buffer that cuts.
        store->SetText("Jabber_passwd", longest + "beyond");
        StrBuf8<128> text;
        store->GetText("Jabber_passwd", text);
        EXPECT_EQ(text.ToStd(), longest);
        ASSERT_TRUE(store->Save());
    }
    // The reader keeps at most 100 bytes of a value, so a longer stored form would come back cut
    // and no longer decrypt.
    EXPECT_LE(StoredValue("Jabber_passwd").size(), 100u);
    StrBuf8<128> text;
    Open()->GetText("Jabber_passwd", text);
    EXPECT_EQ(text.ToStd(), longest);
}

// A store that cannot be reached and cannot keep a key.
class UnreachableStore final : public KeyStore {
  public:
    KeyLookup Lookup(SecretKey&) override { return KeyLookup::kUnavailable; }
    bool Store(const SecretKey&) override { return false; }
};

TEST_F(SettingsPasswordsTest, WithoutAKeyThePasswordIsNeverWrittenInClear) {
    {
        std::vector<std::unique_ptr<KeyStore>> stores;
        stores.push_back(std::make_unique<UnreachableStore>());
        SettingsStoreOptions options;
        // This chain holds only the unreachable store, so there is no key file to fall back on.
        options.password_key = std::make_unique<PasswordKey>(std::move(stores));
        SettingsStore store(Folder(), std::move(options));
        store.SetText("Yahoo_passwd", "secret");
        store.SetAttempts(6);
        // False although the file is written: the result also reports that a password could not be
        // stored.
        EXPECT_FALSE(store.Save());
    }
    EXPECT_EQ(ReadAll(File()).find("secret"), std::string::npos);
    // The line is there with an empty value; a missing one would give "<absent>".
    EXPECT_EQ(StoredValue("Yahoo_passwd"), "");
    EXPECT_EQ(StoredValue("Attempts"), "6");  // the rest is saved
}

}  // namespace
}  // namespace quillo
