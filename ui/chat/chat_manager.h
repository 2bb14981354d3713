// The chats: the conversations in memory (one per contact id), the contacts being chatted with,
// and the one chat window. Incoming messages arrive from the event sink, outgoing ones go to the
// session manager; closing a chat discards its conversation.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/conversation/conversation_states.h"
#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/text/str.h"
#include "ui/chat/chat_host.h"
#include "ui/chat/conversation.h"
#include "ui/common/after_delivery.h"
#include "ui/contact_list/ordered_text_map.h"
#include "ui/panes/chat_pane.h"

namespace quillo::ui {

class ChatWindow;

class ChatManager final : public ChatPane {
  public:
    // Text of a sent message: at most this many UTF-8 bytes.
    static constexpr int32_t kMaxSentBytes = 1024;

    explicit ChatManager(ChatHost& host);
    // The same with a host of its own.
    explicit ChatManager(std::unique_ptr<ChatHost> host);
    ~ChatManager() override;
    ChatManager(const ChatManager&) = delete;
    ChatManager& operator=(const ChatManager&) = delete;

    // ChatPane
    void ReceiveMessage(const MessageRecord& message) override;
    void ShowOwnMessage(const MessageRecord& message) override;
    void MessageNotSent(const MessageRecord& message) override;
    void OpenChat(const ContactRecord& contact) override;
    void ShowChats() override;
    void ContactStatusChanged(const ContactRecord& contact) override;
    void ContactRenamed(const ContactRecord& contact) override;
    void ServiceDisconnected(int32_t service) override;
    void ContactTyping(const MessageRecord& typing) override;
    void DeliveryReported(const MessageRecord& report) override;
    const ContactRecord* FindChatContact(StrView8 id) const override;
    bool BringToFront() override;
    void MessageQueued(const MessageRecord& message) override;
    void QueuedMessageSent(const MessageRecord& message) override;

    // Sends text to the contact and keeps it as the user's own line. False, with the text left
    // for the user, when the contact cannot receive it (offline on MSN or AOL: message 40104)
    // or the manager does not take it.
    bool SendMessage(const ContactRecord& contact, const QString& text);
    // Forgets the conversation and the chat contact of that id.
    void CloseConversation(StrView8 id);

    // The id's conversation, made empty when there is none.
    Conversation& ConversationOf(StrView8 id);
    const Conversation* FindConversation(StrView8 id) const;

    // Puts the page of kept lines before the current conversation's oldest; false when there
    // is none (or no history).
    bool ShowEarlierKeptLines();

    ChatWindow& Window() { return *window_; }
    // The chats' unread counts and whether their contacts are typing; the window tells it which
    // chat is in front and focused.
    ConversationStates& States() { return states_; }
    const ConversationStates& States() const { return states_; }
    ChatHost& Host() { return host_; }

    // The chat's menu on one of the user's lines, named by its numbers (local_id, outbox_id).
    // Cancel: a queued message leaves the outbox and its line the conversation. Send again: a
    // failed message of the outbox waits (or goes) again on its line; any other failed one is
    // sent anew as a new line. Each is false when the line no longer allows it.
    bool CancelQueued(StrView8 id, int64_t outbox_id);
    bool SendAgain(StrView8 id, uint32_t local_id, int64_t outbox_id);
    // The own line of the conversation with those numbers (either may be 0), latest first.
    ConversationLine* FindOwnLine(StrView8 id, uint32_t local_id, int64_t outbox_id);

  private:
    // Returns whether the sender's chat was in front.
    bool Receive(MessageRecord& message);
    void AddLine(StrView8 id, ConversationLine line);
    // Marks the own line of that message; false when the conversation no longer holds it.
    bool MarkDelivery(StrView8 id, uint32_t local_id, Delivery delivery, const QString& note);
    // A new chat contact's conversation starts with its kept lines.
    void ShowKeptLinesOf(const ContactRecord& contact, const HeapStr8* just_received);
    // A line of the conversation changed: it is drawn again, in full when it is on screen.
    void LineChanged(StrView8 id);
    // The first lines of the conversation came from the history: the user's queued and failed
    // ones get their notes.
    void NoteKeptDeliveries(Conversation& conversation, size_t first_lines);

    std::unique_ptr<ChatHost> own_host_;
    ChatHost& host_;
    TextMap<Conversation> conversations_;
    TextMap<ContactRecord> chat_contacts_;
    uint64_t next_serial_ = 1;
    uint32_t last_local_id_ = 0;
    ConversationStates states_;
    std::unique_ptr<ChatWindow> window_;
    // The unknown-sender question is asked after the delivery of its message has returned.
    AfterDelivery later_;
};

}  // namespace quillo::ui
