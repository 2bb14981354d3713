// The session manager's part in a whole-session run: every event goes into the manager's contact
// list and, when asked, out as the command-line client's JSON line.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/session/session_host.h"
#include "core/session_manager/app_contact_list.h"

namespace quillo::bench {

class BenchHost : public SessionHost {
  public:
    // out: where the JSON lines go (null: not printed); flush_each_line: the old way of printing.
    explicit BenchHost(std::FILE* out = nullptr, bool flush_each_line = false)
        : out_(out), flush_each_line_(flush_each_line) {}

    void Notify(Record& record) override;
    void DisconnectionNoted() override {}
    const ContactRecord* FindContact(const ContactRecord& contact) const override {
        return list_.Find(contact.protocol, contact.id);
    }
    const ContactArray& AppContacts() const override { return list_.Contacts(); }
    void ExpectContacts(int32_t, int32_t count) override { list_.Reserve(count); }

    int64_t contacts_added = 0;
    int64_t messages = 0;
    bool signed_in = false;

  private:
    AppContactList list_;
    std::FILE* out_;
    bool flush_each_line_;
};

}  // namespace quillo::bench
