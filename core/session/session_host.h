// What a protocol session calls on the session manager that owns it.
#pragma once

#include "core/model/contact_array.h"
#include "core/model/contact_record.h"
#include "core/model/record.h"

namespace quillo {

class ImSession;

class SessionHost {
  public:
    virtual ~SessionHost() = default;

    // The single synchronous event entry; the record is borrowed for the call only.
    virtual void Notify(Record& record) = 0;
    // Called once by a session when it first sets a disconnection status.
    virtual void DisconnectionNoted() = 0;
    // Called once by a session when it can carry out commands (ImSession::ReadyToSend).
    virtual void SessionReady(ImSession& session) { (void)session; }
    // The first contact of any service whose id equals contact.id exactly; null when none.
    virtual const ContactRecord* FindContact(const ContactRecord& contact) const = 0;
    // Every contact the sessions have reported, kept current.
    virtual const ContactArray& AppContacts() const = 0;
    // A session about to report a server list says how many contacts of its service it holds
    // (from the server's own count, which is untrusted), so that room for them is made at once
    // instead of growing step by step. Only a hint: the contacts still come one by one.
    virtual void ExpectContacts(int32_t service, int32_t count) {
        (void)service;
        (void)count;
    }
};

}  // namespace quillo
