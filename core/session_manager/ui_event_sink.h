// The user interface as the session manager sees it. The window program and the command-line
// client implement it; everything here is called on the loop thread, synchronously, with records
// borrowed for the call only.
#pragma once

#include <cstdint>

#include "core/model/account_record.h"
#include "core/model/record.h"

namespace quillo {

class UiEventSink {
  public:
    virtual ~UiEventSink() = default;

    // Every record the manager dispatches, once the manager has prepared it (the code page of an
    // incoming message, the display name of a 64). Records that the manager re-raises under
    // another code (9 as 40, 65..68 as 69..72, 73 as 74) and the service-level 6 and 11 arrive
    // here as well; what they show travels with the re-raised code and with the calls below, so a
    // window shows nothing more for them here. Codes 13 and 14 never arrive.
    virtual void OnEvent(const Record& record) = 0;

    // The service is offline: its contacts and groups leave the list, its state becomes
    // disconnected. Follows 6, 9, 11, 65..68 and 73.
    virtual void OnServiceOffline(int32_t service) = 0;

    // After a connection loss that is not retried (6), before the connection-lost box (52).
    virtual void OnListRefresh() = 0;

    // A session for the account was created and is connecting (the account is a copy made for
    // the call; the password is in it, so it must not be shown or logged).
    virtual void OnServiceStarting(const AccountRecord& account) = 0;
};

}  // namespace quillo
