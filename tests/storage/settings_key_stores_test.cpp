// Passwords across runs whose key stores change: a keyring that comes and goes, a key file that
// could not be written, a key no store holds any more.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/model/protocol_id.h"
#include "storage/secrets/file_key_store.h"
#include "storage/secrets/password_cipher.h"
#include "storage/settings_store.h"
#include "temp_folder.h"

namespace quillo {
namespace {

using testing::ReadAll;

// A keyring that lives across runs of the store and can be made unreachable.
struct Keyring {
    std::optional<SecretKey> key;
    bool reachable = true;
};

class KeyringStore final : public KeyStore {
  public:
    explicit KeyringStore(Keyring& ring) : ring_(ring) {}
    KeyLookup Lookup(SecretKey& key) override {
        if (!ring_.reachable) return KeyLookup::kUnavailable;
        if (!ring_.key) return KeyLookup::kAbsent;
        key = *ring_.key;
        return KeyLookup::kFound;
    }
    bool Store(const SecretKey& key) override {
        if (!ring_.reachable) return false;
        ring_.key = key;
        return true;
    }

  private:
    Keyring& ring_;
};

class SettingsKeyStoresTest : public ::testing::Test {
  protected:
    std::string File() const { return temp_.Path("quillo.cfg"); }
    std::string KeyFile() const { return temp_.Path(FileKeyStore::kFileName); }

    // The keyring first, then the key file at key_file (the folder's own unless told).
    std::unique_ptr<SettingsStore> Open(const std::string& key_file = {}) {
        std::vector<std::unique_ptr<KeyStore>> stores;
        stores.push_back(std::make_unique<KeyringStore>(ring_));
        stores.push_back(std::make_unique<FileKeyStore>(key_file.empty() ? KeyFile() : key_file));
        SettingsStoreOptions options;
        options.password_key = std::make_unique<PasswordKey>(std::move(stores));
        return std::make_unique<SettingsStore>(temp_.root(), std::move(options));
    }
    std::string StoredValue(const std::string& key) const {
        const std::string file = ReadAll(File());
        const size_t at = file.find(key + ":");
        if (at == std::string::npos) return "<absent>";
        const size_t start = at + key.size() + 1;
        return file.substr(start, file.find('\r', start) - start);
    }
    static std::string Password(SettingsStore& store, int32_t service) {
        return store.LoadAccount(service).password.ToStd();
    }

    testing::TempFolder temp_;
    Keyring ring_;
};

TEST_F(SettingsKeyStoresTest, PasswordSetUnderAKeyFileIsReadableWhenTheKeyringIsBack) {
    {
        auto store = Open();
        store->SetText("MSN_passwd", "first");
        ASSERT_TRUE(store->Save());
    }
    ASSERT_TRUE(ring_.key.has_value());
    EXPECT_FALSE(testing::Exists(KeyFile()));
    const std::string msn_stored = StoredValue("MSN_passwd");

    // The keyring is away: the MSN password cannot be read, and says so; a new password gets a
    // key file of its own.
    ring_.reachable = false;
    {
        auto store = Open();
        EXPECT_EQ(Password(*store, kMsn), "");
        EXPECT_EQ(store->UnreadablePasswords(), std::vector<int32_t>{kMsn});
        store->SaveAccount(store->LoadAccount(kMsn));  // as starting the account does
        store->SetText("Yahoo_passwd", "second");
        ASSERT_TRUE(store->Save());
    }
    EXPECT_EQ(StoredValue("MSN_passwd"), msn_stored);
    ASSERT_TRUE(testing::Exists(KeyFile()));

    // Back again: both read, the Yahoo password moves under the keyring's key, the key file goes.
    ring_.reachable = true;
    {
        auto store = Open();
        EXPECT_EQ(Password(*store, kMsn), "first");
        EXPECT_EQ(Password(*store, kYahoo), "second");
        EXPECT_TRUE(store->UnreadablePasswords().empty());
        ASSERT_TRUE(testing::Exists(KeyFile()));
        ASSERT_TRUE(store->Save());
    }
    EXPECT_FALSE(testing::Exists(KeyFile()));
    EXPECT_EQ(StoredValue("MSN_passwd"), msn_stored);
    auto store = Open();
    EXPECT_EQ(Password(*store, kMsn), "first");
    EXPECT_EQ(Password(*store, kYahoo), "second");
}

// The key file is kept while the file still holds a password under it.
TEST_F(SettingsKeyStoresTest, KeyFileStaysWhileTheSettingsCannotBeWritten) {
    ring_.reachable = false;
    {
        auto store = Open();
        store->SetText("Jabber_passwd", "filed");
        ASSERT_TRUE(store->Save());
    }
    ring_.reachable = true;
    ring_.key = SecretKey{};
    (*ring_.key)[0] = 7;
    {
        SettingsStoreOptions options;
        std::vector<std::unique_ptr<KeyStore>> stores;
        stores.push_back(std::make_unique<KeyringStore>(ring_));
        stores.push_back(std::make_unique<FileKeyStore>(KeyFile()));
        options.password_key = std::make_unique<PasswordKey>(std::move(stores));
        options.file_fault = [](platform::FileStep step) {
            return step != platform::FileStep::kRename;
        };
        SettingsStore store(temp_.root(), std::move(options));
        EXPECT_EQ(Password(store, kJabber), "filed");
        EXPECT_FALSE(store.Save().written);
    }
    EXPECT_TRUE(testing::Exists(KeyFile()));
    EXPECT_EQ(Password(*Open(), kJabber), "filed");
}

// Neither the keyring nor the key file's place can keep a key: the file keeps the password it
// had, the new one lives for this run, and the user is told once.
TEST_F(SettingsKeyStoresTest, KeyThatCannotBeStoredKeepsTheOldPasswordAndTells) {
    {
        auto store = Open();
        store->SetText("ICQ_passwd", "old");
        ASSERT_TRUE(store->Save());
    }
    const std::string old_stored = StoredValue("ICQ_passwd");
    ring_.reachable = false;
    {
        auto store = Open(temp_.Path("no/such/folder/quillo.key"));
        EXPECT_EQ(Password(*store, kIcq), "");
        store->SetText("ICQ_passwd", "new");
        store->SetAttempts(4);
        const SettingsSaveResult first = store->Save();
        EXPECT_TRUE(first.written);
        EXPECT_FALSE(first.passwords_stored);
        EXPECT_TRUE(first.newly_unstored);
        EXPECT_EQ(StoredValue("ICQ_passwd"), old_stored);
        EXPECT_EQ(StoredValue("Attempts"), "4");
        EXPECT_EQ(Password(*store, kIcq), "new");  // in memory for this run

        const SettingsSaveResult again = store->Save();
        EXPECT_FALSE(again.newly_unstored);  // told once
        EXPECT_EQ(StoredValue("ICQ_passwd"), old_stored);
    }
    EXPECT_EQ(ReadAll(File()).find("new"), std::string::npos);
    ring_.reachable = true;
    EXPECT_EQ(Password(*Open(), kIcq), "old");
}

}  // namespace
}  // namespace quillo
