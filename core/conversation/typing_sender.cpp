#include "core/conversation/typing_sender.h"

#include <algorithm>
#include <utility>

#include "core/session/event_codes.h"

namespace quillo {

TypingSender::TypingSender(platform::Timers& timers, Send send)
    : timers_(timers), send_(std::move(send)), timer_(timers, [this] { OnTimer(); }) {}

TypingSender::Entry* TypingSender::Find(const ContactRecord& contact) {
    for (Entry& entry : entries_) {
        if (entry.contact.protocol == contact.protocol && entry.contact.id.Equals(contact.id))
            return &entry;
    }
    return nullptr;
}

void TypingSender::KeyTyped(const ContactRecord& contact) {
    if (contact.id.IsEmpty()) return;
    const int64_t now = timers_.clock().TickCount();
    Entry* entry = Find(contact);
    if (entry == nullptr) {
        entries_.push_back(Entry{contact, now, now});
        entry = &entries_.back();
        entry->contact.code = ImEvent::None;
        // Copied before the call: the handler may reach back into this object.
        const ContactRecord target = entry->contact;
        send_(target, kChatStateComposing);
    } else {
        entry->last_key = now;
        if (now - entry->last_sent >= kRepeatMs) {
            entry->last_sent = now;
            const ContactRecord target = entry->contact;
            send_(target, kChatStateComposing);
        }
    }
    if (!timer_.Running()) ArmForNext();
}

void TypingSender::MessageSent(const ContactRecord& contact) {
    std::erase_if(entries_, [&](const Entry& entry) {
        return entry.contact.protocol == contact.protocol && entry.contact.id.Equals(contact.id);
    });
    if (entries_.empty()) timer_.Disarm();
}

void TypingSender::ForgetService(int32_t service) {
    std::erase_if(entries_, [&](const Entry& entry) { return entry.contact.protocol == service; });
    if (entries_.empty()) timer_.Disarm();
}

void TypingSender::OnTimer() {
    const int64_t now = timers_.clock().TickCount();
    std::vector<ContactRecord> paused;
    std::erase_if(entries_, [&](const Entry& entry) {
        if (now - entry.last_key < kIdleMs) return false;
        paused.push_back(entry.contact);
        return true;
    });
    timer_.Disarm();
    ArmForNext();
    for (const ContactRecord& contact : paused) send_(contact, kChatStatePaused);
}

void TypingSender::ArmForNext() {
    if (entries_.empty()) return;
    const int64_t now = timers_.clock().TickCount();
    int64_t soonest = kIdleMs;
    for (const Entry& entry : entries_)
        soonest = std::min(soonest, std::max<int64_t>(0, entry.last_key + kIdleMs - now));
    timer_.Arm(soonest);
}

}  // namespace quillo
