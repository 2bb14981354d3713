#include "core/session/sign_on_queue.h"

#include <algorithm>
#include <utility>

#include "core/session/event_codes.h"
#include "core/session/im_session.h"

namespace quillo {

bool SignOnQueue::HoldMessage(const MessageRecord& message) {
    // Tests held_ and not entries_.size(), since a waiting status takes no room: 100 messages and
    // one status make 101 entries.
    if (held_ >= kCapacity) return false;
    entries_.push_back(Entry{Kind::kMessage, Change::kAdd, 0, message});
    ++held_;
    return true;
}

bool SignOnQueue::HoldChange(Change change, const ContactRecord& contact) {
    if (held_ >= kCapacity) return false;
    entries_.push_back(Entry{Kind::kChange, change, 0, MessageRecord(contact)});
    ++held_;
    return true;
}

void SignOnQueue::HoldStatus(int32_t status, StrView8 text, bool with_text) {
    // The old status is erased and the new one appended, so it moves behind later commands: status
    // A, message, status B replays as message, then B.
    std::erase_if(entries_, [](const Entry& e) {
        return e.kind == Kind::kStatus || e.kind == Kind::kStatusWithText;
    });
    Entry entry{with_text ? Kind::kStatusWithText : Kind::kStatus, Change::kAdd, status, {}};
    entry.record.SetText(text);
    entries_.push_back(std::move(entry));
}

void SignOnQueue::Carry(ImSession& session, const Entry& entry) {
    const ContactRecord& contact = entry.record.contact;
    switch (entry.kind) {
        case Kind::kMessage:
            // Only the outbox keeps a message whose connection failed under it; the sign-on
            // queue's messages have had their one try.
            (void)session.SendMessage(entry.record);
            return;
        case Kind::kStatus:
            return session.SetStatus(entry.status);
        case Kind::kStatusWithText:
            return session.SetStatusWithText(entry.status, entry.record.text);
        case Kind::kChange:
            break;
    }
    switch (entry.change) {
        case Change::kAdd:
            return session.AddContact(contact);
        case Change::kRemove:
            return session.RemoveContact(contact);
        case Change::kRename:
            return session.RenameContact(contact);
        case Change::kBlock:
            return session.BlockContact(contact);
        case Change::kUnblock:
            return session.UnblockContact(contact);
    }
}

void SignOnQueue::Replay(ImSession& session) {
    // Taken out first: a command carried now may lead back here (an event whose handling gives
    // a new command), and those go straight to the ready session anyway.
    std::deque<Entry> waiting = std::exchange(entries_, {});
    held_ = 0;
    // Readiness is asked again before each entry, because the command just carried may have ended
    // the connection.
    while (!waiting.empty() && session.ReadyToSend()) {
        const Entry entry = std::move(waiting.front());
        // Popped before it is carried, so an entry whose own command ends the connection is not
        // put back and sent twice.
        waiting.pop_front();
        Carry(session, entry);
    }
    // Going backwards with push_front keeps the order and puts the remainder ahead of anything
    // held meanwhile: C, D left over and E new become C, D, E.
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
        if (it->kind == Kind::kMessage || it->kind == Kind::kChange) ++held_;
        entries_.push_front(std::move(*it));
    }
}

MessageRecord SignOnQueue::Refused(const MessageRecord& message, int32_t reason) {
    MessageRecord failed(message);
    failed.code = ImEvent::MessageNotSent;
    failed.reason = reason;
    return failed;
}

MessageRecord SignOnQueue::Refused(const ContactRecord& contact, int32_t reason) {
    MessageRecord failed(contact);
    failed.code = ImEvent::ChangeNotMade;
    failed.reason = reason;
    return failed;
}

void SignOnQueue::Fail(int32_t reason, const std::function<void(MessageRecord&)>& report) {
    // Emptied first, so report may hold new commands without disturbing the loop.
    std::deque<Entry> waiting = std::exchange(entries_, {});
    held_ = 0;
    for (const Entry& entry : waiting) {
        if (entry.kind == Kind::kMessage) {
            MessageRecord failed = Refused(entry.record, reason);
            report(failed);
        } else if (entry.kind == Kind::kChange) {
            MessageRecord failed = Refused(entry.record.contact, reason);
            report(failed);
        }
    }
}

}  // namespace quillo
