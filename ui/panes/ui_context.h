// What every part of the user interface reaches through: the language library, the settings,
// the session manager, the loop, messages, the services' connection states, the custom statuses
// and the other parts. The application object implements it; it outlives every part.
//
// Parts are made before the main window exists and before they are wired to each other: they
// may keep the context, but reach the main window and the other parts only when they act.
#pragma once

#include <cstdint>

#include "core/text/str.h"

class QWidget;

namespace quillo {
class SessionManager;
class SettingsStore;
namespace lang {
class ResourceLibrary;
}
namespace platform {
class MainLoop;
}
namespace history {
class History;
}
}  // namespace quillo

namespace quillo::ui {

class ChatPane;
class ConnectionStates;
class ContactListPane;
class CustomStatusItems;
class DialogLauncher;
class Notifier;
class UiMessages;

class UiContext {
  public:
    virtual const lang::ResourceLibrary& Library() const = 0;
    virtual SettingsStore& Settings() = 0;
    virtual SessionManager& Manager() = 0;
    // Its timers serve every interval timer of the user interface.
    virtual platform::MainLoop& Loop() = 0;
    virtual UiMessages& Messages() = 0;
    // Per service: requested status and connection state.
    virtual const ConnectionStates& Connections() const = 0;
    // The custom statuses with their status menu items; null until the main window has loaded
    // them (never, when the contact list could not be made).
    virtual CustomStatusItems* CustomStatuses() = 0;
    // The main window, parent of the chat window; null until it exists.
    virtual QWidget* MainWindowWidget() = 0;

    // A command of the main window's table (the contact list's menu and keys send them).
    virtual void RunCommand(uint32_t command) = 0;
    // The number of unread messages of the chat with that id changed: the contact list and the
    // tray show the chats' counts (ChatPane::UnreadMessagesOf, UnreadMessages) again.
    virtual void ChatUnreadChanged(StrView8 id) = 0;

    virtual ContactListPane& ContactList() = 0;
    virtual ChatPane& Chats() = 0;
    virtual DialogLauncher& Dialogs() = 0;
    virtual Notifier& Notifications() = 0;
    // The conversation history; null when none is kept.
    virtual history::History* ConversationHistory() { return nullptr; }
    // The history window (command 45100, Ctrl+F).
    virtual void OpenConversationHistory() {}

  protected:
    ~UiContext() = default;
};

}  // namespace quillo::ui
