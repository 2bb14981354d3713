// What the chats need from the rest of the program: the language library, the main window
// (parent of the chat window), the contact list, the session manager, messages and questions,
// the add-contact dialog, the new-message notification, two settings, the clock and the history.
#pragma once

#include <QString>
#include <cstdint>

#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/session/settings_access.h"
#include "core/text/str.h"
#include "lang/resource_library.h"
#include "platform/clock.h"
#include "platform/main_loop.h"
#include "platform/qt/message_box.h"
#include "platform/timers.h"

class QWidget;

namespace quillo::history {
class History;
}

namespace quillo::ui {

class ChatHost {
  public:
    virtual ~ChatHost() = default;

    virtual const lang::ResourceLibrary& Library() const = 0;
    // Null while there is none.
    virtual QWidget* MainWindow() = 0;

    // The contact list's first contact with that id (services 1 to 6), or null.
    virtual const ContactRecord* FindListContact(StrView8 id) const = 0;
    // Hands the message to the session manager; false when the manager does not take it (empty
    // text or empty recipient).
    virtual bool SendMessage(const MessageRecord& message) = 0;

    // A message box with a string of the library.
    virtual void ShowMessage(uint32_t string_id, platform::MessageIcon icon) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Ask(const QString& question) = 0;
    // The add-contact dialog, filled with the contact's service and id.
    virtual void OfferToAdd(const ContactRecord& contact) = 0;
    // Sounds and vibration for a new message.
    virtual void NewMessageArrived() = 0;

    virtual bool SendByEnter() const = 0;

    // Desktop layout. The number of a chat's unread messages changed (0: all read); the contact
    // list shows such contacts in bold, the tray counts them.
    virtual void UnreadChanged(StrView8 /*id*/, int /*unread*/) {}
    // A message arrived for a chat that is not in front: the desktop notification.
    virtual void NotifyInBackground(const ContactRecord& /*contact*/, const QString& /*text*/) {}
    // Where the chat window keeps its place and size; null: nowhere.
    virtual SettingsAccess* WindowSettings() { return nullptr; }
    // The user's own status on a service, as the settings keep it.
    virtual int32_t OwnStatus(int32_t service) const = 0;
    // A key typed in the chat with the contact (the service hears of it, throttled).
    virtual void UserTyping(const ContactRecord& /*contact*/) {}
    // The loop's timers (the typing signs end by them).
    virtual platform::Timers& LoopTimers() { return platform::DefaultLoop().timers(); }
    virtual platform::LocalTime Now() const = 0;
    // The conversation history, or null when none is kept.
    virtual history::History* ConversationHistory() { return nullptr; }
    // The history window (command 45100 of the chat's menu).
    virtual void OpenConversationHistory() {}
    // The user's changes to the outbox from the chat's menu, by the message's key there: a
    // queued message is cancelled, a failed one waits (or goes) again. False when the outbox did
    // not make the change.
    virtual bool CancelQueued(int64_t /*outbox_id*/) { return false; }
    virtual bool SendAgain(int32_t /*service*/, int64_t /*outbox_id*/) { return false; }
    // The number of the next message the user sends, from the session manager's count; 0: the
    // chats count their own.
    virtual uint32_t NewMessageNumber() { return 0; }
};

}  // namespace quillo::ui
