/*
 * Copies the sound settings into the controls, lets the user hear each choice, and writes
 * everything back on OK. The list of names is read once when the dialog fills, and each list entry
 * carries its index into it. Selections are turned back into names through that index, both for
 * playing and for storing, so the names must stay unchanged while the dialog is open.
 */
#include "ui/notifications/sounds_dialog.h"

#include <QCheckBox>

#include "lang/resource_ids.h"
#include "platform/qt/list_control.h"
#include "storage/settings_store.h"
#include "ui/dialogs/settings_save.h"
#include "ui/notifications/sound_folder.h"

namespace quillo::ui {

namespace {

StrView8 View8(const std::string& text) { return StrView8(std::string_view(text)); }

}  // namespace

// An empty show is replaced by a function that does nothing, so show_ can be called without a
// check.
SoundsDialog::SoundsDialog(const lang::ResourceLibrary& library, SettingsStore& settings,
                           const SoundFolder& folder, Player play, ShowMessage show)
    : ModalDialog(library, res::kDlgSounds, res::kMenuOkCancel),
      settings_(settings),
      show_(show ? std::move(show) : [](uint32_t, platform::MessageIcon) {}),
      folder_(folder),
      play_(std::move(play)) {}

void SoundsDialog::Fill() {
    const auto set = [this](int32_t id, bool on) {
        if (auto* box = ControlAs<QCheckBox>(id)) box->setChecked(on);
    };
    set(res::kCtlNewMsgSound, settings_.NewMsgSound());
    set(res::kCtlUserOnlineSound, settings_.UserOnlineSound());
    set(res::kCtlNewMsgVibrate, settings_.NewMsgVibrate());
    set(res::kCtlUserOnlineVibrate, settings_.UserOnlineVibrate());

    // Must come before the lists are filled, since both take their entries from names_.
    names_ = folder_.WaveFiles();
    StrBuf8<128> current;
    settings_.NewMsgSoundFile(current);
    FillList(res::kCtlNewMsgSoundFile, current);
    settings_.UserOnlineSoundFile(current);
    FillList(res::kCtlUserOnlineSoundFile, current);
    LinkSwitch(res::kCtlNewMsgSound, res::kCtlNewMsgSoundFile);
    LinkSwitch(res::kCtlUserOnlineSound, res::kCtlUserOnlineSoundFile);
    if (QWidget* first = Control(res::kCtlNewMsgSound)) first->setFocus();
}

void SoundsDialog::FillList(int32_t list_id, StrView8 current) {
    QWidget* list = Control(list_id);
    int match = -1;
    for (size_t i = 0; i < names_.size(); ++i) {
        // The slot in names_ travels as the entry's data, separate from the row index that the
        // list returns and that selecting needs.
        const int index =
            platform::ListAdd(list, QString::fromUtf8(names_[i]), static_cast<int64_t>(i));
        if (match < 0 && View8(names_[i]).Equals(current)) match = index;
    }
    // A stored name that is not among the files falls back to the first row, and OK then stores
    // that row's name.
    platform::ListSelect(list, match < 0 ? 0 : match);
    // Only choices made from now on play.
    platform::OnListSelectionChanged(list, [this, list_id](int) {
        const StrView8 name = SelectedName(list_id);
        // The name is a view into names_, not a copy, so it lasts only as long as that vector is
        // unchanged.
        if (!name.IsEmpty() && play_) play_(name);
    });
}

void SoundsDialog::LinkSwitch(int32_t check_id, int32_t list_id) {
    auto* box = ControlAs<QCheckBox>(check_id);
    QWidget* list = Control(list_id);
    if (box == nullptr || list == nullptr) return;
    // The toggled signal fires only on a change, so the starting state has to be set by hand.
    list->setEnabled(box->isChecked());
    QObject::connect(box, &QCheckBox::toggled, list, &QWidget::setEnabled);
}

StrView8 SoundsDialog::SelectedName(int32_t list_id) const {
    const QWidget* list = Control(list_id);
    const int index = platform::ListSelection(list);
    if (index < 0) return {};
    const auto slot = static_cast<size_t>(platform::ListData(list, index));
    // The bound check also covers negative data, which the cast turns into a very large slot; the
    // result is then an empty name.
    return slot < names_.size() ? View8(names_[slot]) : StrView8();
}

void SoundsDialog::OnCommand(uint32_t command) {
    if (command == res::kCmdCancel) {
        Reject();
    } else if (command == res::kCmdOk) {
        // The settings take the new values before the save is tried. If the save does not succeed,
        // the dialog stays open and the settings object already holds them. Cancel skips this step
        // and leaves the settings untouched.
        Store();
        if (SaveSettingsFromDialog(settings_, show_)) Accept();
    }
}

void SoundsDialog::Store() {
    const auto checked = [this](int32_t id) {
        const auto* box = ControlAs<QCheckBox>(id);
        // A box missing from the dialog counts as off.
        return box != nullptr && box->isChecked();
    };
    settings_.SetNewMsgSound(checked(res::kCtlNewMsgSound));
    settings_.SetUserOnlineSound(checked(res::kCtlUserOnlineSound));
    settings_.SetNewMsgVibrate(checked(res::kCtlNewMsgVibrate));
    settings_.SetUserOnlineVibrate(checked(res::kCtlUserOnlineVibrate));
    // File names are stored whatever the switches say, so a sound that is switched off keeps its
    // file for later.
    settings_.SetNewMsgSoundFile(SelectedName(res::kCtlNewMsgSoundFile));
    settings_.SetUserOnlineSoundFile(SelectedName(res::kCtlUserOnlineSoundFile));
}

}  // namespace quillo::ui
