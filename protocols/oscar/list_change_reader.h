// Reads the server's result for the list change in flight (0x13, 0x0E) and says what follows:
// the change's next phase, what to report and what to send, in order. It sends nothing itself;
// the session carries the steps out once the reading is over.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/bytes/byte_reader.h"
#include "core/model/contact_record.h"
#include "protocols/oscar/ssi_operation.h"

namespace quillo::oscar {

// One thing the session does for a list change.
struct ListStep {
    enum class Kind : uint8_t {
        kReportContact,    // the change's contact, offline, with event code
        kReportGroup,      // the change's group with event code
        kReportError,      // a list error with event code
        kEditStart,        // edit start (0x13, 0x11)
        kEditEnd,          // edit end (0x13, 0x12)
        kAddWaitingItem,   // the contact's item again, marked as waiting for authorisation
        kMembersAdding,    // the group's member ids with the contact; when the group's item cannot
                           // be made: edit end and a list error with code, and the change is over
        kMembersRemoving,  // the group's member ids without the contact; as above
        kClientSideAdd,    // the contact into the client-side list (0x03, 0x04)
        kAuthorisationRequest,  // asks the contact for authorisation (0x13, 0x18)
        kKeepGroup,             // the new group joins the list's groups
        kMasterGroup,           // the master group's group ids
    };
    Kind kind;
    ImEvent code = ImEvent::None;

    bool operator==(const ListStep&) const = default;
};

struct ListChangeReply {
    enum class Verdict : uint8_t {
        kTaken,           // the result moves the change on: the fields below say how
        kUnreadable,      // too short to carry a result
        kPrivacyResult,   // the result of a privacy update, which is no list change of its own
        kNothingPending,  // no change waits for a result
        kOtherRequest,    // answers another request than the one the change waits on
        kUnexpected,      // the change is in a phase that no result of this kind follows
    };
    Verdict verdict = Verdict::kTaken;
    uint16_t result = 0;
    // The change's contact or group as the steps use it (and as the change keeps it).
    ContactRecord record;
    // The phase the change waits in next; none when the change is over.
    std::optional<ListChangePhase> next;
    std::vector<ListStep> steps;
};

// body: the whole SNAC, header included. pending: the change in flight, or null. service: kIcq
// or kAol.
ListChangeReply ReadListChangeResult(const SsiOperation* pending, const ByteReader& body,
                                     int32_t service);

}  // namespace quillo::oscar
