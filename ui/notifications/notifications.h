// The two signals of the messenger, a new message and a contact coming online, each with its
// sound and vibration switches and its sound file from the settings, and the sounds dialog that
// edits them.
#pragma once

#include <QDBusConnection>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/text/str.h"
#include "ui/dialogs/modal_dialog.h"
#include "ui/dialogs/settings_save.h"
#include "ui/notifications/signal_device.h"
#include "ui/notifications/sound_folder.h"
#include "ui/panes/notifier.h"

class QWidget;

namespace quillo {
class SettingsStore;
}

namespace quillo::ui {

class DesktopNotifier;
class SoundsDialog;

struct NotificationSetup {
    // Null: the desktop's sounds and attention request.
    std::unique_ptr<SignalDevice> device;
    std::string sound_folder = SoundFolder::kDefaultPath;
    // The window the sounds dialog covers; may answer null.
    std::function<QWidget*()> anchor;
    // Tests: runs with the sounds dialog once it is shown, before it waits for the user.
    std::function<void(ModalDialog&)> on_dialog_shown;
    // Shows a text of the language library (a failed save of the sounds dialog); null: nothing.
    ShowMessage show_message;
    // The bus of the desktop notifications, asked for at the first one; null: the session bus.
    std::function<QDBusConnection()> bus;
};

class Notifications final : public Notifier {
  public:
    static constexpr int32_t kVibrationMs = 2000;

    Notifications(const lang::ResourceLibrary& library, SettingsStore& settings,
                  NotificationSetup setup = {});
    ~Notifications() override;
    Notifications(const Notifications&) = delete;
    Notifications& operator=(const Notifications&) = delete;

    // After an incoming message has been stored and shown: "NewMsgSound" plays
    // "NewMsgSoundFile", then "NewMsgVibrate" vibrates.
    void NewMessage() override;
    // For a contact status event whose status is not offline: the same with the "UserOnline"
    // settings.
    void UserOnline() override;
    // Command 40240; brings an open one to the front instead.
    void SoundsDialog() override;
    // A desktop notification with the sender and the message's first line, while either
    // new-message switch is on.
    void MessageInBackground(const QString& sender, const QString& text,
                             std::function<void()> open) override;

    // Plays a file of the sound folder by its stored name; a name that is no file of the folder
    // plays nothing and reports nothing.
    void PlaySound(StrView8 name);
    // The vibration for kVibrationMs.
    void Vibrate();

    const SoundFolder& Folder() const { return folder_; }

  private:
    void Signal(bool sound, void (SettingsStore::*file)(EditStr8&) const, bool vibrate);

    const lang::ResourceLibrary& library_;
    SettingsStore& settings_;
    std::unique_ptr<SignalDevice> device_;
    SoundFolder folder_;
    std::function<QWidget*()> anchor_;
    std::function<void(ModalDialog&)> on_dialog_shown_;
    ShowMessage show_message_;
    ui::SoundsDialog* open_dialog_ = nullptr;
    std::function<QDBusConnection()> bus_;
    std::unique_ptr<DesktopNotifier> desktop_;  // made at the first notification
};

}  // namespace quillo::ui
