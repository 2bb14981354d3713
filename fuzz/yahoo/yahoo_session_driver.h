// A Yahoo session driven by fuzz input: a host, settings and link that accept everything, and
// the run that feeds the bytes to a connected session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/protocol_id.h"
#include "protocols/yahoo/yahoo_session.h"

namespace quillo::fuzzing {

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

// Connects a session, feeds it the bytes as they came from the server, then changes the list.
inline void RunYahooSession(const std::vector<uint8_t>& bytes) {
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
}

}  // namespace quillo::fuzzing
