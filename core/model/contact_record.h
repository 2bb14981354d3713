// One contact (buddy) of one service. A contact carries the name of its group; groups have no
// record of their own. The texts are fitted strings: the limits below cut what is stored, and
// each text takes only the memory of its content, since the lists hold tens of thousands. Group
// names and references are mostly a few characters, which their strings keep without a heap block.
#pragma once

#include "core/model/record.h"
#include "core/text/str.h"

namespace quillo {

struct ContactRecord : Record {
    static constexpr RecordKind kKind = RecordKind::kContact;

    int32_t flags = 0;       // OSCAR: capability bits of the contact's client
    FitStr8<100> name;       // display name (UTF-8); the id when the service gives none
    FitStr8<80> id;          // address on its service; compared exactly
    ShortFitStr8<50> group;  // UTF-8; empty when none
    ShortFitStr8<50>
        ref;  // service reference (OSCAR group number, MSN group id, XMPP group or request id)
    FitStr16<255> status_text;
    FitStr8<10> item_id;    // OSCAR: server-side item number as decimal text
    int32_t item_kind = 0;  // OSCAR: 1 contact item, 3 group item
    int32_t status = 0;
    uint8_t authorised = 0;  // OSCAR: 0 while awaiting authorisation
    uint8_t blocked = 0;     // MSN: on the block list
    int32_t item_type = 0;   // OSCAR: server-side item type
    FitStr8<16> dc_address;  // ICQ: direct-connection address, dotted decimal
    int32_t dc_port = -1;    // ICQ: direct-connection port; -1 when unknown
    FitStr8<5> dc_cookie;    // ICQ: the direct-connection cookie

    ContactRecord() : Record(kKind) {}
    explicit ContactRecord(int32_t service) : Record(kKind, service) {}
    ContactRecord(const ContactRecord&) = default;
    ContactRecord& operator=(const ContactRecord&) = default;

    // Empties the identity fields; keeps protocol, code, flags, blocked and status_text.
    void Clear() {
        name.Zero();
        id.Zero();
        group.Zero();
        ref.Zero();
        item_id.Zero();
        dc_address.Zero();
        dc_cookie.Zero();
        status = 0;
        authorised = 0;
        item_type = 0;
        dc_port = -1;
    }
};

}  // namespace quillo
