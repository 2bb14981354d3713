// Sounds and vibration for a new message and for a contact coming online, and the sounds dialog
// that edits their settings.
#pragma once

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
};

}  // namespace quillo::ui
