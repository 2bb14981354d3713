// Sounds and vibration for a new message and for a contact coming online, the desktop
// notification of a message for a chat that is not in front, and the sounds dialog that edits
// their settings.
#pragma once

#include <QString>
#include <functional>

namespace quillo::ui {

class Notifier {
  public:
    virtual ~Notifier() = default;

    // After an incoming message has been stored and shown (called by the chats).
    virtual void NewMessage() = 0;
    // For every contact status event whose new status is not offline (called by the event sink).
    virtual void UserOnline() = 0;
    // Command 40240.
    virtual void SoundsDialog() = 0;
    // A message for a chat that is not in front (called by the chats); open brings that chat up.
    virtual void MessageInBackground(const QString& /*sender*/, const QString& /*text*/,
                                     std::function<void()> /*open*/) {}
};

}  // namespace quillo::ui
