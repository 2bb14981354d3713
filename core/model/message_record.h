// One message, or one service text to show.
#pragma once

#include "core/model/contact_record.h"
#include "core/model/record.h"
#include "core/model/time_stamp.h"
#include "core/text/str.h"
#include "platform/clock.h"

namespace quillo {

struct MessageRecord : Record {
    static constexpr RecordKind kKind = RecordKind::kMessage;
    static constexpr int32_t kInitialTextCapacity = 1500;

    HeapStr8 text = HeapStr8::New(kInitialTextCapacity);  // UTF-8 unless stated otherwise
    int32_t icon = 0;    // for service texts: the message box icon, 0 = information
    int32_t reason = 0;  // for a message that was not sent: why (NotSentReason)
    // The program's number of a sent message (given by the session manager); receipts and
    // delivery errors name the message by it. 0 for incoming messages.
    uint32_t local_id = 0;
    int32_t chat_state = 0;  // typing events: ChatState
    ContactRecord contact;   // the sender (incoming) or the recipient (outgoing)
    TimeStamp time;
    // A message of the outbox: its key there, which the user's cancel and send-again name it by.
    // 0 for every other message.
    int64_t outbox_id = 0;

    MessageRecord() : Record(kKind) {}
    explicit MessageRecord(int32_t service) : Record(kKind, service) {}
    explicit MessageRecord(const ContactRecord& from)
        : Record(kKind, from.protocol), contact(from) {}
    MessageRecord(const MessageRecord&) = default;
    MessageRecord& operator=(const MessageRecord&) = default;

    // The text is never cut: the buffer grows to exactly the new length when it does not fit.
    bool SetText(StrView8 value) { return text.SetGrowing(value); }

    // Stamps the record with the local time.
    void SetNow(const platform::Clock& clock = platform::DefaultClock()) { time = clock.Now(); }
};

}  // namespace quillo
