// The chats (one chat window with the open conversations) as the main window, the event sink and
// the contact list use them. Created with the application; the chat window itself appears only
// when needed.
#pragma once

#include <cstdint>

#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/text/str.h"

namespace quillo::ui {

class ChatPane {
  public:
    virtual ~ChatPane() = default;

    // An incoming message with a non-empty text (event Message): the whole incoming handling,
    // including the question about an unknown sender and the new-message notification.
    virtual void ReceiveMessage(const MessageRecord& message) = 0;
    // A message the user sent from another device (event OwnMessageElsewhere): the user's own line
    // in the chat with its recipient, without a notification.
    virtual void ShowOwnMessage(const MessageRecord& message) { (void)message; }
    // Return on a contact in the list: open (or switch to) the chat with it.
    virtual void OpenChat(const ContactRecord& contact) = 0;
    // The main window's chats command (a service is connected).
    virtual void ShowChats() = 0;

    // A message the user wrote that never reached the service (event MessageNotSent): the chat with
    // its contact shows it as not sent, with the reason.
    virtual void MessageNotSent(const MessageRecord& message) { (void)message; }
    // The contact's typing (event Typing), and what the service said about the delivery of one of
    // the user's messages (201 delivered, 202 not delivered).
    virtual void ContactTyping(const MessageRecord& typing) { (void)typing; }
    virtual void DeliveryReported(const MessageRecord& report) { (void)report; }

    virtual void ContactStatusChanged(const ContactRecord& contact) = 0;  // 5
    virtual void ContactRenamed(const ContactRecord& contact) = 0;        // 16
    // The service went offline: exactly its chats close.
    virtual void ServiceDisconnected(int32_t service) = 0;

    // The contact of an open or stored conversation with that id; null when none.
    virtual const ContactRecord* FindChatContact(StrView8 id) const = 0;
    // Brings the chat window to the front when it is open; false when it is not.
    virtual bool BringToFront() = 0;

    // The outbox keeps one of the user's messages until its service can send (event MessageQueued):
    // its line shows that it waits. It went out (241): the line is a sent one.
    virtual void MessageQueued(const MessageRecord& message) { (void)message; }
    virtual void QueuedMessageSent(const MessageRecord& message) { (void)message; }

    // The unread messages of the chat with that id, and of all chats, as the chats count them:
    // the one count the chat list, the contact list's marks and the tray all show.
    virtual int32_t UnreadMessagesOf(StrView8 id) const {
        (void)id;
        return 0;
    }
    virtual int32_t UnreadMessages() const { return 0; }
};

}  // namespace quillo::ui
