// The conversations of the chat window, kept in memory only: one list of lines per contact id,
// in arrival order. A line is a message from the contact, one of the user's own, or a notice
// about a message for another chat.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/model/time_stamp.h"

namespace quillo::ui {

enum class LineKind { kIncoming, kOwn, kNotice };
enum class Delivery { kSent, kDelivered, kNotDelivered };

struct ConversationLine {
    LineKind kind = LineKind::kIncoming;
    int32_t protocol = 0;  // the service of the chat contact; chooses the emoticon table
    QString name;          // the sender: the contact's name, "You" or "*** Quillo"
    QString text;
    TimeStamp time;
    // Own lines: the message's number, and what the service said about its delivery.
    uint32_t local_id = 0;
    Delivery delivery = Delivery::kSent;
    QString delivery_note{};  // why it was not delivered
};

struct Conversation {
    // Different for every conversation ever made, so that a window can tell whether what it
    // shows is the start of this very conversation.
    uint64_t serial = 0;
    std::vector<ConversationLine> lines;
};

}  // namespace quillo::ui
