/*
 * Checks how a password key is looked up, created and kept. The PasswordKey tests chain two
 * scripted stores and read their call counters, which pins down who is asked, in what order and
 * how often. The FileKeyStore tests work on a real file in a temporary folder. The remaining tests
 * give SecretServiceKeyStore a missing, dead or silent session bus through environment variables,
 * which their fixture sets before each test body runs.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "storage/secrets/file_key_store.h"
#include "storage/secrets/password_key.h"
#include "storage/secrets/secret_service_key_store.h"
#include "temp_folder.h"

namespace quillo {
namespace {

// A key store with a scripted answer that counts its calls.
class FakeStore final : public KeyStore {
  public:
    // answer is what Lookup gives until a Store succeeds; accepts stays fixed for the life of the
    // object.
    FakeStore(KeyLookup answer, bool accepts) : answer_(answer), accepts_(accepts) {}
    KeyLookup Lookup(SecretKey& key) override {
        ++lookups;
        // key is written on kFound alone, so after the other answers the caller still holds its
        // own bytes.
        if (answer_ == KeyLookup::kFound) key = held;
        return answer_;
    }
    bool Store(const SecretKey& key) override {
        // Counted before the refusal below, so stores is the number of attempts, not of keys kept.
        ++stores;
        if (!accepts_) return false;
        held = key;
        // From here on Lookup finds the key, as a working store would after a write.
        answer_ = KeyLookup::kFound;
        return true;
    }
    SecretKey held{};
    int lookups = 0;
    int stores = 0;

  private:
    KeyLookup answer_;
    bool accepts_;
};

// first and second are borrowed: key owns the stores they point to, so they are valid only while
// key lives.
struct Chain {
    FakeStore* first;
    FakeStore* second;
    std::unique_ptr<PasswordKey> key;
};

Chain MakeChain(KeyLookup first, bool first_accepts, KeyLookup second, bool second_accepts) {
    auto a = std::make_unique<FakeStore>(first, first_accepts);
    auto b = std::make_unique<FakeStore>(second, second_accepts);
    // The plain pointers have to be taken before the moves below, which leave a and b null.
    Chain chain{a.get(), b.get(), nullptr};
    std::vector<std::unique_ptr<KeyStore>> stores;
    stores.push_back(std::move(a));
    stores.push_back(std::move(b));
    chain.key = std::make_unique<PasswordKey>(std::move(stores));
    return chain;
}

TEST(PasswordKey, FoundInALaterStoreIsUsedAndKept) {
    Chain c = MakeChain(KeyLookup::kAbsent, true, KeyLookup::kFound, true);
    c.second->held[0] = 42;
    const SecretKey* key = c.key->Find();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ((*key)[0], 42);
    // The same address, not just equal bytes: FindOrCreate hands out the key Find already holds.
    EXPECT_EQ(c.key->FindOrCreate(), key);
    EXPECT_EQ(c.first->lookups + c.second->lookups, 2);  // asked once, then remembered
    // The first store would have accepted, but a key found further down is not copied up to it.
    EXPECT_EQ(c.first->stores, 0);
}

TEST(PasswordKey, NewKeyGoesToTheFirstStoreThatKeepsIt) {
    Chain c = MakeChain(KeyLookup::kAbsent, false, KeyLookup::kAbsent, true);
    // Find does not create a key, so both stores are still empty when FindOrCreate runs.
    EXPECT_EQ(c.key->Find(), nullptr);
    const SecretKey* key = c.key->FindOrCreate();
    ASSERT_NE(key, nullptr);
    // One refused attempt here, then one accepted by the second store.
    EXPECT_EQ(c.first->stores, 1);
    EXPECT_EQ(c.second->stores, 1);
    EXPECT_EQ(c.second->held, *key);
    EXPECT_NE(*key, SecretKey{});
}

// An unreachable Secret Service costs one attempt, and never receives the new key.
TEST(PasswordKey, UnreachableStoreIsNotAskedAgain) {
    Chain c = MakeChain(KeyLookup::kUnavailable, true, KeyLookup::kAbsent, true);
    EXPECT_EQ(c.key->Find(), nullptr);
    ASSERT_NE(c.key->FindOrCreate(), nullptr);
    // Find and FindOrCreate both ran, yet there was one lookup: the kUnavailable answer is
    // remembered.
    EXPECT_EQ(c.first->lookups, 1);
    // This store was set to accept, so it is its kUnavailable answer that keeps the key from being
    // offered.
    EXPECT_EQ(c.first->stores, 0);
    EXPECT_EQ(c.second->stores, 1);
}

TEST(PasswordKey, NoStoreKeepsAKey) {
    Chain c = MakeChain(KeyLookup::kAbsent, false, KeyLookup::kUnavailable, true);
    // With no store to keep it, a new key could not be read back in a later run, so none is handed
    // out.
    EXPECT_EQ(c.key->FindOrCreate(), nullptr);
    EXPECT_EQ(c.second->stores, 0);
}

TEST(FileKeyStore, StoresAPrivateFileOfTheKeyBytes) {
    testing::TempFolder temp;
    FileKeyStore store(temp.Path("quillo.key"));
    SecretKey key;
    EXPECT_EQ(store.Lookup(key), KeyLookup::kAbsent);
    SecretKey made;
    // 32 different values, 200 down to 169, so bytes lost, shifted or swapped on the way would
    // show in the comparison.
    for (size_t i = 0; i < made.size(); ++i) made[i] = static_cast<uint8_t>(200 - i);
    ASSERT_TRUE(store.Store(made));
    EXPECT_EQ(testing::ModeOf(temp.Path("quillo.key")), 0600);
    EXPECT_EQ(testing::ReadAll(temp.Path("quillo.key")).size(), 32u);
    ASSERT_EQ(store.Lookup(key), KeyLookup::kFound);
    EXPECT_EQ(key, made);
}

TEST(FileKeyStore, FileOfAnotherSizeHoldsNoKey) {
    testing::TempFolder temp;
    FileKeyStore store(temp.Path("quillo.key"));
    SecretKey key;
    // 31 and 33 sit on either side of the one valid size, 32.
    for (size_t size : {0u, 31u, 33u, 1000u}) {
        testing::WriteAll(temp.Path("quillo.key"), std::string(size, 'k'));
        EXPECT_EQ(store.Lookup(key), KeyLookup::kAbsent) << size;
    }
    // Something that cannot be read is not replaced by a new key.
    ::unlink(temp.Path("quillo.key").c_str());
    // A folder at the path exists but cannot be read as a file. kAbsent would be wrong here, since
    // PasswordKey offers new keys to stores that answer so.
    ASSERT_EQ(::mkdir(temp.Path("quillo.key").c_str(), 0700), 0);
    EXPECT_EQ(store.Lookup(key), KeyLookup::kUnavailable);
}

// Each test runs in a process of its own, so changing the environment here is contained.
class SecretServiceWithoutBus : public ::testing::Test {
  protected:
    // Hides the session bus of the machine running the tests: no address is set, and the runtime
    // folder is a fresh one without a socket named bus.
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", temp_.root().c_str(), 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    testing::TempFolder temp_;
};

TEST_F(SecretServiceWithoutBus, NoBusAddressMeansUnavailableWithoutTrying) {
    EXPECT_FALSE(SessionBusAddressKnown());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "autolaunch:", 1);
    // autolaunch: names no existing bus but asks for one to be started, so it does not count as a
    // known address.
    EXPECT_FALSE(SessionBusAddressKnown());
    SecretServiceKeyStore store;
    SecretKey key;
    EXPECT_EQ(store.Lookup(key), KeyLookup::kUnavailable);
    EXPECT_FALSE(store.Store(key));
}

TEST_F(SecretServiceWithoutBus, BusThatIsNotThereIsUnavailable) {
    // A well-formed address with no socket behind it: it counts as known, and the failure comes
    // only when the store connects.
    const std::string address = "unix:path=" + temp_.Path("no-such-socket");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    EXPECT_TRUE(SessionBusAddressKnown());
    SecretServiceKeyStore store(2000);
    SecretKey key;
    EXPECT_EQ(store.Lookup(key), KeyLookup::kUnavailable);
    EXPECT_FALSE(store.Store(key));
}

// A socket that accepts and never answers: the calls give up after their timeout.
TEST_F(SecretServiceWithoutBus, SilentBusTimesOut) {
    const std::string path = temp_.Path("bus");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Strictly less, because the copy below takes path.size() + 1 bytes to include the final zero.
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // accept is never called. The kernel still completes connections into the backlog, so the
    // client connects and then waits for a reply that does not come.
    ASSERT_EQ(::listen(listener, 4), 0);
    EXPECT_TRUE(SessionBusAddressKnown());  // found as $XDG_RUNTIME_DIR/bus

    // A short timeout keeps the test quick; without one Lookup would wait for good.
    SecretServiceKeyStore store(200);
    SecretKey key;
    EXPECT_EQ(store.Lookup(key), KeyLookup::kUnavailable);
    ::close(listener);
}

}  // namespace
}  // namespace quillo
