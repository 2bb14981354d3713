/*
 * Turns messenger events into sound, vibration and desktop notifications, as the settings allow at
 * that moment. Both events go through one helper that looks up the file name, resolves it in the
 * sound folder and hands the path to the device. The sounds dialog previews its files along the
 * same path.
 */
#include "ui/notifications/notifications.h"

#include "storage/settings_store.h"
#include "ui/notifications/desktop_notifier.h"
#include "ui/notifications/desktop_signals.h"
#include "ui/notifications/sounds_dialog.h"

namespace quillo::ui {

Notifications::Notifications(const lang::ResourceLibrary& library, SettingsStore& settings,
                             NotificationSetup setup)
    : library_(library),
      settings_(settings),
      device_(setup.device != nullptr ? std::move(setup.device)
                                      : std::make_unique<DesktopSignals>()),
      folder_(std::move(setup.sound_folder)),
      anchor_(std::move(setup.anchor)),
      on_dialog_shown_(std::move(setup.on_dialog_shown)),
      show_message_(std::move(setup.show_message)),
      bus_(std::move(setup.bus)) {}

Notifications::~Notifications() = default;

void Notifications::NewMessage() {
    Signal(settings_.NewMsgSound(), &SettingsStore::NewMsgSoundFile, settings_.NewMsgVibrate());
}

void Notifications::UserOnline() {
    Signal(settings_.UserOnlineSound(), &SettingsStore::UserOnlineSoundFile,
           settings_.UserOnlineVibrate());
}

void Notifications::MessageInBackground(const QString& sender, const QString& text,
                                        std::function<void()> open) {
    // Returns before the notifier is made, so no bus is asked for while both switches are off.
    if (!settings_.NewMsgSound() && !settings_.NewMsgVibrate()) return;
    if (!desktop_) {
        desktop_ = std::make_unique<DesktopNotifier>(bus_ ? bus_() : QDBusConnection::sessionBus());
    }
    desktop_->Show(sender, text, std::move(open));
}

void Notifications::Signal(bool sound, void (SettingsStore::*file)(EditStr8&) const, bool vibrate) {
    if (sound) {
        // The member pointer selects which event's file name is read, and it is read only when the
        // sound is on.
        StrBuf8<128> name;
        (settings_.*file)(name);
        PlaySound(name);
    }
    if (vibrate) Vibrate();
}

void Notifications::PlaySound(StrView8 name) {
    if (const std::optional<std::string> path = folder_.PathOf(name)) device_->PlayFile(*path);
}

void Notifications::Vibrate() { device_->Vibrate(kVibrationMs); }

void Notifications::SoundsDialog() {
    // Set only while Run is active below; the command can arrive again while the dialog waits for
    // the user.
    if (open_dialog_ != nullptr) {
        open_dialog_->BringToFront();
        return;
    }
    ui::SoundsDialog dialog(
        library_, settings_, folder_, [this](StrView8 name) { PlaySound(name); }, show_message_);
    // Points at a local object, so it must be cleared before this function returns, or the next
    // command would reach a destroyed dialog.
    open_dialog_ = &dialog;
    dialog.Run(anchor_ ? anchor_() : nullptr, on_dialog_shown_);
    open_dialog_ = nullptr;
}

}  // namespace quillo::ui
