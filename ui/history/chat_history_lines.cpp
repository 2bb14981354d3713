/*
 * Turns stored history entries into conversation lines and puts them above whatever the chat
 * shows. ShowKeptLines fills an empty conversation with the newest page and leaves two facts in
 * it: the id of its oldest line and whether the history is exhausted. ShowEarlierKeptLines depends
 * on both to find the page before, then updates them for the next call. Each converts its entries
 * through LinesOf, so first and earlier pages look alike.
 */
#include "ui/history/chat_history_lines.h"

#include <vector>

#include "storage/history/history_time.h"
#include "ui/common/ui_text.h"

namespace quillo::ui {
namespace {

Delivery DeliveryOf(history::DeliveryState state) {
    switch (state) {
        case history::DeliveryState::kQueued:
            return Delivery::kQueued;
        case history::DeliveryState::kFailed:
            return Delivery::kNotDelivered;
        case history::DeliveryState::kDelivered:
            return Delivery::kDelivered;
        default:
            // Any other state shows as sent, and so gets no outbox id in LineOf.
            return Delivery::kSent;
    }
}

ConversationLine LineOf(const history::HistoryEntry& entry, const ContactRecord& contact,
                        const TimeStamp& today) {
    ConversationLine line;
    line.protocol = contact.protocol;
    switch (entry.direction) {
        case history::Direction::kIn:
            line.kind = LineKind::kIncoming;
            line.name =
                FromUtf8(contact.name.IsEmpty() ? StrView8(contact.id) : StrView8(contact.name));
            break;
        case history::Direction::kOut:
            line.kind = LineKind::kOwn;
            line.name = QLatin1String(kOwnLineName);
            line.delivery = DeliveryOf(entry.state);
            // Only the outbox's messages can be cancelled or sent again.
            if (line.delivery == Delivery::kQueued || line.delivery == Delivery::kNotDelivered)
                line.outbox_id = entry.id;
            break;
        case history::Direction::kNotice:
            line.kind = LineKind::kNotice;
            line.name = QLatin1String(kNoticeLineName);
            break;
    }
    line.text = QString::fromUtf8(entry.text.data(), static_cast<qsizetype>(entry.text.size()));
    line.time = history::LocalFromEpochMs(entry.sent_ms);
    // All three parts count: a line from the same day and month of last year is still dated.
    line.dated = line.time.year != today.year || line.time.month != today.month ||
                 line.time.day != today.day;
    return line;
}

std::vector<ConversationLine> LinesOf(const std::vector<history::HistoryEntry>& entries,
                                      const ContactRecord& contact, const TimeStamp& today) {
    std::vector<ConversationLine> lines;
    lines.reserve(entries.size());
    for (const history::HistoryEntry& entry : entries)
        lines.push_back(LineOf(entry, contact, today));
    return lines;
}

history::ConversationKey KeyOf(const ContactRecord& contact) {
    return {contact.protocol, contact.id.ToStd(), ""};
}

}  // namespace

void ShowKeptLines(history::History& history, const ContactRecord& contact,
                   Conversation& conversation, const std::string* just_received,
                   const TimeStamp& today) {
    if (!history.IsOpen() || !conversation.lines.empty()) return;
    // One entry more than a page is read when a message is arriving, so that dropping its stored
    // copy still leaves a full page: 51 read, 1 dropped, 50 shown.
    std::vector<history::HistoryEntry> entries =
        history.Read().Latest(KeyOf(contact), kHistoryPage + (just_received != nullptr ? 1 : 0));
    if (just_received != nullptr && !entries.empty() &&
        entries.back().direction == history::Direction::kIn &&
        entries.back().text == *just_received) {
        // The arriving message is about to be added by itself; left here it would appear twice.
        entries.pop_back();
    } else if (entries.size() > static_cast<size_t>(kHistoryPage)) {
        // The newest entry was not the arriving message, so the extra one goes from the old end
        // and the page stays at 50.
        entries.erase(entries.begin());
    }
    // Counted after the trimming. Exactly 50 entries leave this false even if nothing older
    // exists; the next earlier read then comes back empty and sets it.
    conversation.all_kept_shown = entries.size() < static_cast<size_t>(kHistoryPage);
    if (entries.empty()) return;
    conversation.oldest_kept_id = entries.front().id;
    conversation.lines = LinesOf(entries, contact, today);
    ConversationLine separator;
    separator.kind = LineKind::kSeparator;
    separator.protocol = contact.protocol;
    conversation.lines.push_back(std::move(separator));
}

size_t ShowEarlierKeptLines(history::History& history, const ContactRecord& contact,
                            Conversation& conversation, const TimeStamp& today) {
    // An id of 0 means no kept page has been shown, so there is no line to read back from.
    if (!history.IsOpen() || conversation.all_kept_shown || conversation.oldest_kept_id == 0)
        return 0;
    const std::vector<history::HistoryEntry> entries =
        history.Read().Latest(KeyOf(contact), kHistoryPage, conversation.oldest_kept_id);
    conversation.all_kept_shown = entries.size() < static_cast<size_t>(kHistoryPage);
    if (entries.empty()) return 0;
    conversation.oldest_kept_id = entries.front().id;
    std::vector<ConversationLine> earlier = LinesOf(entries, contact, today);
    // Inserted at the very front, so the separator stays below all kept lines.
    conversation.lines.insert(conversation.lines.begin(), std::make_move_iterator(earlier.begin()),
                              std::make_move_iterator(earlier.end()));
    return entries.size();
}

}  // namespace quillo::ui
