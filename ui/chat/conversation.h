// The conversations of the chat window: one list of lines per contact id, in arrival order. A
// line is a message from the contact, one of the user's own, or a notice about a message for
// another chat; a conversation opened with a history starts with the kept lines and a separator.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/model/time_stamp.h"

namespace quillo::ui {

// The sender names of the user's own lines and of notices.
inline constexpr char kOwnLineName[] = "You";
inline constexpr char kNoticeLineName[] = "*** Quillo";

enum class LineKind { kIncoming, kOwn, kNotice, kSeparator };
// kQueued: the outbox keeps it until its service has signed in.
enum class Delivery { kSent, kDelivered, kNotDelivered, kQueued };

struct ConversationLine {
    LineKind kind = LineKind::kIncoming;
    int32_t protocol = 0;  // the service of the chat contact; chooses the emoticon table
    QString name;          // the sender: the contact's name, "You" or "*** Quillo"
    QString text;
    TimeStamp time;
    bool dated = false;  // a line of another day than today: its date goes before the time
    // Own lines: the message's number, and what the service said about its delivery.
    uint32_t local_id = 0;
    Delivery delivery = Delivery::kSent;
    QString delivery_note{};  // why it was not delivered; for a queued line, that it waits
    // The outbox's key of the message (0: none), by which it is cancelled or sent again.
    int64_t outbox_id = 0;
    // A failed line the user has sent again: it is not offered again.
    bool sent_again = false;
};

struct Conversation {
    // Different for every conversation ever made, so that a window can tell whether what it
    // shows is the start of this very conversation.
    uint64_t serial = 0;
    std::vector<ConversationLine> lines;
    // The history id of the oldest kept line shown (0: none shown), and whether the history
    // holds nothing older.
    int64_t oldest_kept_id = 0;
    bool all_kept_shown = false;
};

}  // namespace quillo::ui
