// The typing signals sent for the user's keys, the conversations' unread counts and typing
// signs, and the sent messages that wait for a receipt, on a clock moved by hand.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/conversation/awaiting_receipts.h"
#include "core/conversation/conversation_states.h"
#include "core/conversation/typing_sender.h"
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "platform/clock.h"
#include "platform/timers.h"

namespace quillo {
namespace {

ContactRecord Contact(int32_t service, const char* id) {
    ContactRecord contact(service);
    contact.id = StrView8::FromCString(id);
    return contact;
}

class ClockFixture : public ::testing::Test {
  protected:
    // Moves the clock on in the timers' steps, running what falls due.
    void Pass(int64_t ms) {
        // Ticking after each small step lets timers fire close to their due time and in order,
        // instead of all at the end of one jump. A duration that is not a multiple of the step is
        // rounded up.
        for (int64_t done = 0; done < ms; done += platform::Timers::kSystemPeriodMs) {
            clock_.Advance(platform::Timers::kSystemPeriodMs);
            timers_.Tick();
        }
    }
    // Declared before the timers, which are constructed from it.
    platform::ManualClock clock_;
    platform::Timers timers_{clock_};
};

class TypingSenderTest : public ClockFixture {
  protected:
    std::vector<std::string> sent_;
    // Each signal is noted as the id and the state number. In the expectations below 1 is sent for
    // composing and 2 for paused.
    TypingSender typing_{timers_, [this](const ContactRecord& contact, int32_t state) {
                             sent_.push_back(contact.id.ToStd() + " " + std::to_string(state));
                         }};
};

TEST_F(TypingSenderTest, ComposingAtMostEveryFiveSecondsThenPausedAfterFiveIdle) {
    const ContactRecord ann = Contact(kJabber, "ann@x");
    // Sixty keys 200 ms apart span 12 s, so composing goes out at the first key and then after
    // about 5 and 10 s, three times in all.
    for (int key = 0; key < 60; ++key) {  // a key every 200 ms for 12 s
        typing_.KeyTyped(ann);
        Pass(200);
    }
    EXPECT_EQ(sent_, (std::vector<std::string>{"ann@x 1", "ann@x 1", "ann@x 1"}));
    sent_.clear();
    // The last key was followed by 200 ms already, so this makes 4.9 s of idleness, just short of
    // the pause. The 600 ms after it bring the total to 5.5 s.
    Pass(4700);
    EXPECT_TRUE(sent_.empty());
    Pass(600);
    EXPECT_EQ(sent_, (std::vector<std::string>{"ann@x 2"}));
    // The chat is dropped once its pause is sent, so the next 20 s add no second one.
    EXPECT_EQ(typing_.Typing(), 0u);
    Pass(20000);
    EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(TypingSenderTest, AMessageEndsTheTypingWithoutPauseAndChatsAreApart) {
    const ContactRecord ann = Contact(kJabber, "ann@x");
    const ContactRecord bob = Contact(kMsn, "bob@x");
    typing_.KeyTyped(ann);
    typing_.KeyTyped(bob);
    // Ends Ann's typing only. Her pause must not follow, while Bob's still comes after his five
    // idle seconds.
    typing_.MessageSent(ann);
    Pass(6000);
    EXPECT_EQ(sent_, (std::vector<std::string>{"ann@x 1", "bob@x 1", "bob@x 2"}));
    // A stopped service's chats are forgotten.
    sent_.clear();
    // Bob's earlier typing ended with the pause, so this key sends composing again at once.
    // Forgetting the service must then cancel the pause that would otherwise follow as "bob@x 2".
    typing_.KeyTyped(bob);
    typing_.ForgetService(kMsn);
    Pass(6000);
    EXPECT_EQ(sent_, (std::vector<std::string>{"bob@x 1"}));
}

class ConversationStatesTest : public ClockFixture {
  protected:
    MessageRecord Event(ImEvent code, const char* id, const char* text = "",
                        int32_t state = kChatStateActive) {
        MessageRecord record(Contact(kJabber, id));
        record.code = code;
        record.SetText(StrView8::FromCString(text));
        record.chat_state = state;
        return record;
    }
    ConversationStates states_{timers_};
};

TEST_F(ConversationStatesTest, UnreadCountsUntilReadAndNotForTheFocusedChat) {
    int changes = 0;
    states_.SetListener([&](int32_t, StrView8) { ++changes; });
    states_.OnEvent(Event(ImEvent::Message, "ann@x", "one"));
    states_.OnEvent(Event(ImEvent::Message, "ann@x", "two"));
    states_.OnEvent(Event(ImEvent::Message, "ann@x", ""));  // nothing to read
    states_.OnEvent(Event(ImEvent::Message, "bob@x", "hi"));
    EXPECT_EQ(states_.Unread(kJabber, "ann@x"), 2);
    EXPECT_EQ(states_.Unread(kJabber, "bob@x"), 1);
    EXPECT_EQ(states_.Unread(kGoogleTalk, "ann@x"), 0);  // another service's conversation
    EXPECT_EQ(states_.UnreadChats(), 2);
    EXPECT_EQ(states_.UnreadMessages(), 3);
    states_.SetFocused(kJabber, "ann@x");
    EXPECT_EQ(states_.Unread(kJabber, "ann@x"), 0);
    EXPECT_EQ(states_.UnreadMessages(), 1);
    states_.OnEvent(Event(ImEvent::Message, "ann@x", "three"));
    EXPECT_EQ(states_.Unread(kJabber, "ann@x"), 0);
    states_.ClearFocus();
    states_.OnEvent(Event(ImEvent::Message, "ann@x", "four"));
    EXPECT_EQ(states_.Unread(kJabber, "ann@x"), 1);
    EXPECT_EQ(states_.UnreadMessages(), 2);
    states_.MarkRead(kJabber, "bob@x");
    EXPECT_EQ(states_.UnreadMessages(), 1);
    states_.ForgetService(kGoogleTalk);  // not the service of the unread one
    EXPECT_EQ(states_.UnreadMessages(), 1);
    states_.ForgetService(kJabber);
    EXPECT_EQ(states_.UnreadChats(), 0);
    EXPECT_EQ(states_.UnreadMessages(), 0);
    EXPECT_EQ(changes, 8);
}

// What the badge of unread messages follows: count changes only, not typing.
TEST_F(ConversationStatesTest, TheUnreadListenerHearsOfCountsOnly) {
    std::vector<std::string> told;
    states_.SetUnreadListener([&](int32_t, StrView8 id) { told.push_back(id.ToStd()); });
    states_.OnEvent(Event(ImEvent::Typing, "ann@x", "", kChatStateComposing));
    states_.OnEvent(Event(ImEvent::Message, "ann@x", "one"));
    states_.OnEvent(Event(ImEvent::Typing, "bob@x", "", kChatStateComposing));
    Pass(ConversationStates::kTypingShownMs + 1);
    states_.CountUnread(false);  // a layout without unread marks
    states_.OnEvent(Event(ImEvent::Message, "bob@x", "not counted"));
    EXPECT_EQ(states_.Unread(kJabber, "bob@x"), 0);
    states_.MarkRead(kJabber, "bob@x");  // nothing to read: no change
    states_.Forget(kJabber, "bob@x");
    states_.Forget(kJabber, "ann@x");
    EXPECT_EQ(told, (std::vector<std::string>{"ann@x", "ann@x"}));
}

TEST_F(ConversationStatesTest, TypingEndsOnPausedOnTheMessageOrAfterTenSeconds) {
    states_.OnEvent(Event(ImEvent::Typing, "ann@x", "", kChatStateComposing));
    EXPECT_EQ(states_.Typing(kJabber, "ann@x"), kChatStateComposing);
    states_.OnEvent(Event(ImEvent::Typing, "ann@x", "", kChatStatePaused));
    EXPECT_EQ(states_.Typing(kJabber, "ann@x"), kChatStatePaused);
    states_.OnEvent(Event(ImEvent::Message, "ann@x", "done"));
    EXPECT_EQ(states_.Typing(kJabber, "ann@x"), kChatStateActive);

    // A client that never says it stopped: the sign goes 10 s after its last signal.
    states_.OnEvent(Event(ImEvent::Typing, "bob@x", "", kChatStateComposing));
    Pass(6000);
    states_.OnEvent(Event(ImEvent::Typing, "bob@x", "", kChatStateComposing));
    Pass(9000);
    EXPECT_EQ(states_.Typing(kJabber, "bob@x"), kChatStateComposing);
    Pass(1500);
    EXPECT_EQ(states_.Typing(kJabber, "bob@x"), kChatStateActive);
    EXPECT_EQ(states_.Unread(kJabber, "bob@x"), 0);
}

TEST(AwaitingReceipts, TakenOnceByWireIdAndBoundedToTheLatest) {
    AwaitingReceipts awaiting;
    MessageRecord message(Contact(kMsn, "bob@x"));
    message.local_id = 7;
    awaiting.Add("10", message);
    awaiting.Add("11", message);
    EXPECT_TRUE(awaiting.Holds(7));
    const auto first = awaiting.Take("10");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->local_id, 7u);
    EXPECT_EQ(first->contact.id.ToStd(), "bob@x");
    EXPECT_FALSE(awaiting.Take("10"));
    awaiting.Drop(7);
    EXPECT_FALSE(awaiting.Holds(7));

    MessageRecord unnumbered(Contact(kMsn, "bob@x"));
    awaiting.Add("12", unnumbered);  // nothing to report about: not kept
    EXPECT_EQ(awaiting.size(), 0u);
    for (uint32_t n = 1; n <= AwaitingReceipts::kLimit + 5; ++n) {
        message.local_id = n;
        awaiting.Add(StrView8(std::to_string(n)), message);
    }
    EXPECT_EQ(awaiting.size(), AwaitingReceipts::kLimit);
    EXPECT_FALSE(awaiting.Take("5"));
    EXPECT_TRUE(awaiting.Take("6"));

    const MessageRecord refused = AwaitingReceipts::NotDelivered(*first, "item-not-found");
    EXPECT_EQ(refused.code, ImEvent::MessageNotDelivered);
    EXPECT_EQ(refused.text.ToStd(), "item-not-found");
    EXPECT_EQ(AwaitingReceipts::Delivered(*first).code, ImEvent::MessageDelivered);
}

// A connection that ends hands back every message still waiting, once each however many wire
// ids it went out under, in the order sent.
TEST(AwaitingReceipts, TakeAllGivesEachWaitingMessageOnce) {
    AwaitingReceipts awaiting;
    MessageRecord message(Contact(kMsn, "bob@x"));
    for (const auto& [wire_id, local_id] :
         {std::pair{"1", 4u}, {"2", 4u}, {"3", 9u}, {"4", 2u}, {"5", 9u}}) {
        message.local_id = local_id;
        awaiting.Add(StrView8::FromCString(wire_id), message);
    }
    std::vector<uint32_t> taken;
    for (const MessageRecord& m : awaiting.TakeAll()) {
        taken.push_back(m.local_id);
        EXPECT_EQ(m.contact.id.ToStd(), "bob@x");
    }
    EXPECT_EQ(taken, (std::vector<uint32_t>{4, 9, 2}));
    EXPECT_EQ(awaiting.size(), 0u);
    EXPECT_TRUE(awaiting.TakeAll().empty());
}

}  // namespace
}  // namespace quillo
