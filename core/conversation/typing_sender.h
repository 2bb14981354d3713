// Turns the user's key presses in a chat into the services' typing signals: "composing" at once
// and again at most every kRepeatMs while keys keep coming (services that have no "paused" drop
// the sign after a few seconds without news), and "paused" once no key came for kIdleMs. A message
// sent ends the typing without a signal: the message itself tells the contact.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/model/contact_record.h"
#include "platform/timers.h"

namespace quillo {

class TypingSender {
  public:
    static constexpr int64_t kRepeatMs = 5000;
    static constexpr int64_t kIdleMs = 5000;
    // Hands one signal (ChatState) for the contact to its service.
    using Send = std::function<void(const ContactRecord& contact, int32_t state)>;

    TypingSender(platform::Timers& timers, Send send);

    void KeyTyped(const ContactRecord& contact);
    // The message to the contact went out: no "paused" follows.
    void MessageSent(const ContactRecord& contact);
    // The chats of that service are gone (it stopped): nothing more is sent for them.
    void ForgetService(int32_t service);
    // Chats the user is typing in.
    size_t Typing() const { return entries_.size(); }

  private:
    struct Entry {
        ContactRecord contact;
        int64_t last_sent = 0;
        int64_t last_key = 0;
    };

    Entry* Find(const ContactRecord& contact);
    void OnTimer();
    void ArmForNext();

    platform::Timers& timers_;
    Send send_;
    std::vector<Entry> entries_;  // one a chat being typed in: a handful at most
    platform::IntervalTimer timer_;
};

}  // namespace quillo
