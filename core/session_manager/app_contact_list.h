// Every contact the sessions have reported, in the order of the reports, kept current from the
// events the session manager dispatches. The OSCAR session reads it for recipients, item ids,
// group members and direct-connection addresses, so it must never lag behind the events.
#pragma once

#include <cstdint>

#include "core/model/contact_array.h"
#include "core/model/contact_record.h"
#include "core/model/record.h"
#include "core/session_manager/contact_id_index.h"
#include "core/text/str.h"

namespace quillo {

class AppContactList {
  public:
    AppContactList() = default;
    AppContactList(const AppContactList&) = delete;
    AppContactList& operator=(const AppContactList&) = delete;

    const ContactArray& Contacts() const { return contacts_; }

    // The first reported contact whose id equals id exactly, whatever its service; null when none.
    const ContactRecord* FindById(StrView8 id) const;
    // The contact of that service with that id; null when none.
    const ContactRecord* Find(int32_t service, StrView8 id) const;

    // Applies one dispatched event:
    //   2 adds the contact, or refreshes the server-list fields of one already held;
    //   3 removes it;
    //   5 takes status, status text and any direct-connection data or capability flags given;
    //   16 takes the display name; 75 the status text; 28 and 29 set and clear blocked;
    //   6, 9, 11, 65..68 and 73 end the service: all its contacts are dropped.
    // Other codes and other kinds of record change nothing; a contact with an empty id is never
    // stored.
    void Apply(const Record& record);

    void DropService(int32_t service);

    // Room for this many more contacts, for a session that knows the size of its list.
    void Reserve(int32_t more);

  private:
    ContactRecord* FindMutable(int32_t service, StrView8 id);
    void Add(const ContactRecord& contact);
    void Remove(int32_t service, StrView8 id);
    void RebuildIndex();

    ContactArray contacts_;
    ContactIdIndex by_id_;  // several services may share an id
};

}  // namespace quillo
