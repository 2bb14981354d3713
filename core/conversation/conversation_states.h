// What the chat list and the contact list show about each conversation beside its lines: how
// many messages came that the user has not seen, and whether the contact is typing. It follows
// the session manager's events; the window tells it which chat is in front and focused.
//
// A contact's typing sign lasts kTypingShownMs after the last signal (a contact whose client
// never says "paused" would otherwise type for ever) and ends with the contact's next message.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "core/model/record.h"
#include "core/text/str.h"
#include "platform/timers.h"

namespace quillo {

class ConversationStates {
  public:
    static constexpr int64_t kTypingShownMs = 10000;
    // The conversation's unread count or typing state changed.
    using Changed = std::function<void(int32_t service, StrView8 id)>;

    explicit ConversationStates(platform::Timers& timers);

    void SetListener(Changed changed) { changed_ = std::move(changed); }
    // Told only when the unread count changed (the count's readers need not hear of typing).
    void SetUnreadListener(Changed changed) { unread_changed_ = std::move(changed); }
    // Whether messages from now on count as unread (a layout that shows no unread marks counts
    // none); counting is on from the start.
    void CountUnread(bool counting) { count_unread_ = counting; }

    // Incoming messages with text count as unread unless their chat is the focused one; typing
    // events set the typing state; a message ends it.
    void OnEvent(const Record& record);
    // The chat now in front and focused (its unread count is cleared), or none.
    void SetFocused(int32_t service, StrView8 id);
    void ClearFocus();
    void MarkRead(int32_t service, StrView8 id);
    // The conversation ended (its chat closed), or all of a service's did (it went offline).
    void Forget(int32_t service, StrView8 id);
    void ForgetService(int32_t service);

    int32_t Unread(int32_t service, StrView8 id) const;
    // ChatState: composing, paused, or active (nothing to show).
    int32_t Typing(int32_t service, StrView8 id) const;
    // Conversations with unread messages.
    int32_t UnreadChats() const;

  private:
    using Key = std::pair<int32_t, std::string>;
    struct State {
        int32_t unread = 0;
        int32_t typing = 0;
        int64_t typing_until = 0;
    };

    static Key KeyOf(int32_t service, StrView8 id) { return {service, std::string(id.Sv())}; }
    void Typed(int32_t service, StrView8 id, int32_t state);
    void MessageArrived(int32_t service, StrView8 id);
    void Tell(const Key& key, bool unread_changed);
    void OnTypingExpiry();
    void ArmExpiry();
    void DropIfEmpty(const Key& key);

    platform::Timers& timers_;
    std::map<Key, State> states_;
    bool count_unread_ = true;
    bool has_focus_ = false;
    Key focused_;
    Changed changed_;
    Changed unread_changed_;
    platform::IntervalTimer expiry_;
};

}  // namespace quillo
