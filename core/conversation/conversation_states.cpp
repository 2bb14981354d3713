#include "core/conversation/conversation_states.h"

#include <algorithm>
#include <vector>

#include "core/model/message_record.h"
#include "core/session/event_codes.h"

namespace quillo {

ConversationStates::ConversationStates(platform::Timers& timers)
    : timers_(timers), expiry_(timers, [this] { OnTypingExpiry(); }) {}

void ConversationStates::OnEvent(const Record& record) {
    const MessageRecord* message = record.As<MessageRecord>();
    if (message == nullptr) return;
    const ContactRecord& from = message->contact;
    if (from.id.IsEmpty()) return;
    if (record.code == ImEvent::Typing)
        Typed(record.protocol, from.id, message->chat_state);
    else if (record.code == ImEvent::Message && !message->text.IsEmpty())
        MessageArrived(record.protocol, from.id);
}

void ConversationStates::Typed(int32_t service, StrView8 id, int32_t state) {
    const Key key = KeyOf(service, id);
    if (state != kChatStateComposing && state != kChatStatePaused) state = kChatStateActive;
    State& entry = states_[key];
    const bool changed = entry.typing != state;
    entry.typing = state;
    entry.typing_until =
        state == kChatStateActive ? 0 : timers_.clock().TickCount() + kTypingShownMs;
    DropIfEmpty(key);
    if (state != kChatStateActive && !expiry_.Running()) ArmExpiry();
    if (changed) Tell(key, false);
}

void ConversationStates::MessageArrived(int32_t service, StrView8 id) {
    const Key key = KeyOf(service, id);
    State& entry = states_[key];
    entry.typing = kChatStateActive;
    entry.typing_until = 0;
    const bool counted = count_unread_ && !(has_focus_ && focused_ == key);
    if (counted) {
        ++entry.unread;
        ++unread_total_;
    }
    DropIfEmpty(key);
    Tell(key, counted);
}

void ConversationStates::SetFocused(int32_t service, StrView8 id) {
    focused_ = KeyOf(service, id);
    has_focus_ = true;
    MarkRead(service, id);
}

void ConversationStates::ClearFocus() { has_focus_ = false; }

void ConversationStates::MarkRead(int32_t service, StrView8 id) {
    const Key key = KeyOf(service, id);
    const auto found = states_.find(key);
    if (found == states_.end() || found->second.unread == 0) return;
    Uncount(found->second);
    DropIfEmpty(key);
    Tell(key, true);
}

void ConversationStates::Forget(int32_t service, StrView8 id) {
    const Key key = KeyOf(service, id);
    const auto found = states_.find(key);
    if (found == states_.end()) return;
    const bool had_unread = found->second.unread > 0;
    Uncount(found->second);
    states_.erase(found);
    Tell(key, had_unread);
}

void ConversationStates::ForgetService(int32_t service) {
    std::vector<std::pair<Key, bool>> gone;  // with whether it had unread messages
    for (auto& [key, state] : states_) {
        if (key.first != service) continue;
        gone.emplace_back(key, state.unread > 0);
        Uncount(state);
    }
    for (const auto& [key, had_unread] : gone) {
        states_.erase(key);
        Tell(key, had_unread);
    }
}

int32_t ConversationStates::Unread(int32_t service, StrView8 id) const {
    const auto found = states_.find(KeyOf(service, id));
    return found != states_.end() ? found->second.unread : 0;
}

int32_t ConversationStates::Typing(int32_t service, StrView8 id) const {
    const auto found = states_.find(KeyOf(service, id));
    return found != states_.end() ? found->second.typing : kChatStateActive;
}

int32_t ConversationStates::UnreadChats() const {
    return static_cast<int32_t>(std::count_if(
        states_.begin(), states_.end(), [](const auto& entry) { return entry.second.unread > 0; }));
}

void ConversationStates::Uncount(State& state) {
    unread_total_ -= state.unread;
    state.unread = 0;
}

void ConversationStates::DropIfEmpty(const Key& key) {
    const auto found = states_.find(key);
    if (found != states_.end() && found->second.unread == 0 &&
        found->second.typing == kChatStateActive)
        states_.erase(found);
}

void ConversationStates::Tell(const Key& key, bool unread_changed) {
    if (changed_) changed_(key.first, StrView8(key.second));
    if (unread_changed && unread_changed_) unread_changed_(key.first, StrView8(key.second));
}

void ConversationStates::OnTypingExpiry() {
    const int64_t now = timers_.clock().TickCount();
    std::vector<Key> ended;
    for (auto& [key, state] : states_) {
        if (state.typing != kChatStateActive && state.typing_until <= now) {
            state.typing = kChatStateActive;
            ended.push_back(key);
        }
    }
    for (const Key& key : ended) DropIfEmpty(key);
    expiry_.Disarm();
    ArmExpiry();
    for (const Key& key : ended) Tell(key, false);
}

void ConversationStates::ArmExpiry() {
    const int64_t now = timers_.clock().TickCount();
    int64_t soonest = -1;
    for (const auto& [key, state] : states_) {
        if (state.typing == kChatStateActive) continue;
        const int64_t left = std::max<int64_t>(0, state.typing_until - now);
        if (soonest < 0 || left < soonest) soonest = left;
    }
    if (soonest >= 0) expiry_.Arm(soonest);
}

}  // namespace quillo
