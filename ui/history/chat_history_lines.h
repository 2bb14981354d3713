// The kept lines of a chat: when a conversation opens, the last page of the contact's history
// comes before it with a separator line after; scrolling to its top brings the page before.
// The user's kept lines show what the outbox knows of them (queued, failed, delivered) and carry
// its key; their notes are the chat's to write.
#pragma once

#include <cstddef>
#include <string>

#include "core/model/contact_record.h"
#include "core/model/time_stamp.h"
#include "storage/history/history.h"
#include "ui/chat/conversation.h"

namespace quillo::ui {

inline constexpr int32_t kHistoryPage = 50;

// For an empty conversation. just_received: the text of the message being received now, which
// the history holds already as its newest line and the conversation is about to get; null when
// none.
void ShowKeptLines(history::History& history, const ContactRecord& contact,
                   Conversation& conversation, const std::string* just_received,
                   const TimeStamp& today);

// Puts the page before the oldest kept line at the start; the number of lines added.
size_t ShowEarlierKeptLines(history::History& history, const ContactRecord& contact,
                            Conversation& conversation, const TimeStamp& today);

}  // namespace quillo::ui
