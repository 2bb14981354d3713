// Arbitrary server bytes into a connected Yahoo session: every packet handler, the contact and
// group lists and the events built from received values.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/protocol_id.h"
#include "protocols/yahoo/yahoo_session.h"

using namespace quillo;

namespace {

class Host : public SessionHost {
  public:
    void Notify(Record& record) override {
        if (record.protocol != kYahoo) __builtin_trap();
    }
    void DisconnectionNoted() override {}
    const ContactRecord* FindContact(const ContactRecord&) const override { return nullptr; }
    const ContactArray& AppContacts() const override { return contacts_; }

  private:
    ContactArray contacts_;
};

class Settings : public SettingsAccess {
  public:
    int64_t GetInt(StrView8) const override { return 1252; }
    void SetInt(StrView8, int64_t) override {}
    void GetText(StrView8, EditStr8& out) const override { out.Zero(); }
    void SetText(StrView8, StrView8) override {}
    void SaveAccount(const AccountRecord&) override {}
    AccountRecord LoadAccount(int32_t service) const override {
        return AccountRecord(service, "", 0, "", "", 0, 0);
    }
};

class Link : public YahooLink {
  public:
    void SetHost(StrView8) override {}
    void SetPort(int32_t) override {}
    bool Connect() override { return true; }
    void Disconnect() override {}
    int32_t Send(StrView8 bytes) override { return bytes.Length(); }
};

// A challenge (service 87) would start a search of up to a third of a million digests; the
// login has its own tests and benchmark, so challenges are turned into an unused service here.
// The walk follows the packets as the receiver cuts them.
void DisarmChallenges(std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at + 20 <= bytes.size(); at += 20 + (bytes[at + 8] << 8 | bytes[at + 9])) {
        if (bytes[at + 11] == 87) bytes[at + 11] = 88;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    DisarmChallenges(bytes);

    Host host;
    Settings settings;
    AccountRecord account(kYahoo, "localhost", 5050, "alice", "secret", kStatusOnline, 1);
    ConnectionListener* listener = nullptr;
    YahooSession session(host, account, settings, [&listener](ConnectionListener& l) {
        listener = &l;
        return std::make_unique<Link>();
    });
    session.Connect();
    listener->OnConnected();
    for (uint8_t byte : bytes) listener->OnByte(byte);
    ContactRecord someone(kYahoo);
    someone.id = "amy";
    session.AddContact(someone);
    session.RemoveContact(someone);
    return 0;
}
