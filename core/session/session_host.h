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
};

}  // namespace quillo
