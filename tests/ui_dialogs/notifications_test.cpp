// The notifications' switches, the sound folder and its names, and the sounds dialog.
#include "ui/notifications/notifications.h"

#include <QWidget>

#include <QListWidget>
#include <filesystem>

#include "dialog_test_support.h"
#include "lang/resource_ids.h"
#include "ui/notifications/desktop_signals.h"
#include "ui/notifications/sound_folder.h"
#include "ui/notifications/sounds_dialog.h"

namespace quillo::ui {
namespace {

using testing::Command;
using Outcome = ModalDialog::Outcome;

// Turns the two kinds of signal into lines of one log, so a test can compare their order as well
// as their arguments: a sound becomes "play <path>", a vibration "vibrate <ms>".
class RecordingDevice final : public SignalDevice {
  public:
    explicit RecordingDevice(std::vector<std::string>& log) : log_(log) {}
    void PlayFile(const std::string& path) override { log_.push_back("play " + path); }
    void Vibrate(int32_t duration_ms) override {
        log_.push_back("vibrate " + std::to_string(duration_ms));
    }

  private:
    // Borrowed from the fixture. The device belongs to a Notifications object local to a test
    // body, which is gone before the fixture's members are destroyed.
    std::vector<std::string>& log_;
};

// Gives the tests a sound folder with known content, the log of the signals, and a hook that plays
// the user in the sounds dialog.
class NotificationsTest : public testing::DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Creates both levels in one call; the files written below need the subfolder to exist.
        // Their content is the same four bytes, since the tests look at names and paths. Two names
        // matter for the listing: Chime.WAV has its extension in capitals, and notes.txt has one
        // that must be left out.
        std::filesystem::create_directories(sounds + "/alerts");
        for (const char* name : {"ding.wav", "Chime.WAV", "alerts/beep.wav", "notes.txt"}) {
            testing::WriteAll(sounds + "/" + name, "RIFF");
        }
    }

    std::unique_ptr<Notifications> Make(std::string folder) {
        NotificationSetup setup;
        setup.device = std::make_unique<RecordingDevice>(log);
        setup.sound_folder = std::move(folder);
        // The hook reads on_dialog when a dialog is shown, not when Make runs, so a test may set
        // on_dialog after calling Make. The dialog is rejected if it is still open afterwards: a
        // failed ASSERT leaves on_dialog early, and without this the modal dialog would wait for a
        // user.
        setup.on_dialog_shown = [this](ModalDialog& dialog) {
            if (on_dialog) on_dialog(dialog);
            if (dialog.IsOpen()) dialog.Dialog()->reject();
        };
        return std::make_unique<Notifications>(library, *settings, std::move(setup));
    }

    // Can use folder in its initialiser because the base class's members are built before those of
    // this class.
    const std::string sounds = folder.Path("sounds");
    std::vector<std::string> log;
    std::function<void(ModalDialog&)> on_dialog;
};

TEST_F(NotificationsTest, EachSignalFollowsItsSwitchesAndFile) {
    const auto notifications = Make(sounds);
    notifications->NewMessage();
    notifications->UserOnline();
    EXPECT_TRUE(log.empty());  // all off by default

    settings->SetNewMsgSound(true);
    settings->SetNewMsgVibrate(true);
    settings->SetNewMsgSoundFile("ding.wav");
    settings->SetUserOnlineVibrate(true);
    settings->SetUserOnlineSoundFile("alerts/beep.wav");  // its sound is off
    notifications->NewMessage();
    notifications->UserOnline();
    // The new message gives a sound and a vibration, in that order. The contact coming online adds
    // a vibration alone: its file is set, but its sound switch is still off.
    EXPECT_EQ(log, (std::vector<std::string>{"play " + sounds + "/ding.wav", "vibrate 2000",
                                             "vibrate 2000"}));

    log.clear();
    settings->SetUserOnlineSound(true);
    settings->SetUserOnlineVibrate(false);
    notifications->UserOnline();
    EXPECT_EQ(log, (std::vector<std::string>{"play " + sounds + "/alerts/beep.wav"}));
}

TEST_F(NotificationsTest, NamesThatAreNoFileOfTheFolderPlayNothing) {
    const auto notifications = Make(sounds);
    std::filesystem::remove(sounds + "/ding.wav");  // removed after it was chosen
    // A name counts only in the form in which the folder lists it. "alerts/../Chime.WAV" and
    // "./Chime.WAV" lead to an existing wave file and are still refused, while plain "Chime.WAV"
    // plays below. "alerts" exists but is a folder, and the last name differs from a good one by
    // its line feed.
    for (const char* name : {"ding.wav", "", "../quillo.cfg", "/etc/passwd", "alerts/../Chime.WAV",
                             "./Chime.WAV", "alerts", "Chime.WAV\n"}) {
        notifications->PlaySound(StrView8::FromCString(name));
    }
    EXPECT_TRUE(log.empty());
    notifications->PlaySound("Chime.WAV");
    EXPECT_EQ(log, (std::vector<std::string>{"play " + sounds + "/Chime.WAV"}));
}

TEST_F(NotificationsTest, TheFolderListsItsWaveFilesAndThoseOfItsSubfolders) {
    // The order is by byte value, not by alphabet: 'C' comes before 'a' and 'd', so the
    // capitalised name is first. Rows in the sounds dialog follow this order, and the dialog test
    // below relies on it.
    EXPECT_EQ(SoundFolder(sounds).WaveFiles(),
              (std::vector<std::string>{"Chime.WAV", "alerts/beep.wav", "ding.wav"}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(SoundFolder(folder.Path("missing")).WaveFiles().empty());
}

TEST_F(NotificationsTest, SoundsDialogShowsTheSettingsAndStoresTheChoice) {
    settings->SetNewMsgSound(true);
    settings->SetUserOnlineVibrate(true);
    settings->SetUserOnlineSoundFile("ding.wav");
    const auto notifications = Make(sounds);
    // Runs while SoundsDialog is still inside its modal dialog, so it can look at the controls and
    // press the buttons. The checks after that call see what the dialog left behind.
    on_dialog = [this](ModalDialog& dialog) {
        auto* new_list = testing::ControlOf<QListWidget>(dialog, res::kCtlNewMsgSoundFile);
        auto* online_list = testing::ControlOf<QListWidget>(dialog, res::kCtlUserOnlineSoundFile);
        ASSERT_NE(new_list, nullptr);
        EXPECT_EQ(testing::Entries(dialog, res::kCtlNewMsgSoundFile),
                  (std::vector<QString>{"Chime.WAV", "alerts/beep.wav", "ding.wav"}));
        EXPECT_EQ(new_list->currentRow(), 0);     // no setting: the first
        EXPECT_EQ(online_list->currentRow(), 2);  // the stored name
        EXPECT_TRUE(new_list->isEnabled());
        EXPECT_FALSE(online_list->isEnabled());  // its sound is off
        EXPECT_EQ(dialog.Dialog()->focusWidget(), dialog.Dialog()->Control(res::kCtlNewMsgSound));
        EXPECT_TRUE(log.empty());  // opening plays nothing

        testing::Check(dialog, res::kCtlUserOnlineSound, true);
        EXPECT_TRUE(online_list->isEnabled());
        // Row 1 is alerts/beep.wav. The log then holds exactly one line, which also shows that
        // ticking the other sound box just before played nothing.
        new_list->setCurrentRow(1);  // choosing plays the file
        EXPECT_EQ(log, (std::vector<std::string>{"play " + sounds + "/alerts/beep.wav"}));
        testing::Check(dialog, res::kCtlNewMsgSound, false);
        EXPECT_FALSE(new_list->isEnabled());
        Command(dialog, res::kCmdOk);
        EXPECT_EQ(dialog.Result(), Outcome::kAccepted);
    };
    notifications->SoundsDialog();

    const auto reread = ReloadSettings();
    EXPECT_FALSE(reread->NewMsgSound());
    EXPECT_TRUE(reread->UserOnlineSound());
    EXPECT_FALSE(reread->NewMsgVibrate());
    EXPECT_TRUE(reread->UserOnlineVibrate());
    StrBuf8<128> name;
    // The getter fills the buffer passed to it, so the same buffer serves for both names and has
    // to be checked before the next call.
    reread->NewMsgSoundFile(name);
    EXPECT_EQ(name.Sv(), "alerts/beep.wav");  // kept although its list is disabled
    reread->UserOnlineSoundFile(name);
    EXPECT_EQ(name.Sv(), "ding.wav");
}

// A stored name that is not in the list is not carried over: with no row to select, OK replaces
// "gone.wav" with an empty name in both settings.
TEST_F(NotificationsTest, WithoutWaveFilesBothListsAreEmptyAndOkStoresEmptyNames) {
    settings->SetNewMsgSoundFile("gone.wav");
    settings->SetUserOnlineSoundFile("gone.wav");
    std::filesystem::create_directories(folder.Path("empty"));
    const auto notifications = Make(folder.Path("empty"));
    on_dialog = [](ModalDialog& dialog) {
        EXPECT_TRUE(testing::Entries(dialog, res::kCtlNewMsgSoundFile).empty());
        EXPECT_TRUE(testing::Entries(dialog, res::kCtlUserOnlineSoundFile).empty());
        Command(dialog, res::kCmdOk);
    };
    notifications->SoundsDialog();
    StrBuf8<128> name;
    settings->NewMsgSoundFile(name);
    EXPECT_TRUE(name.IsEmpty());
    settings->UserOnlineSoundFile(name);
    EXPECT_TRUE(name.IsEmpty());
}

TEST_F(NotificationsTest, CancelStoresNothing) {
    const auto notifications = Make(sounds);
    // The box is changed before Cancel, so a dialog that wrote its changes at once would be caught
    // by the check at the end.
    on_dialog = [](ModalDialog& dialog) {
        testing::Check(dialog, res::kCtlNewMsgVibrate, true);
        Command(dialog, res::kCmdCancel);
    };
    notifications->SoundsDialog();
    EXPECT_FALSE(settings->NewMsgVibrate());
}

TEST_F(NotificationsTest, DesktopSignalsAreSilentWithoutASoundServer) {
    // No sound server runs here: playing returns at once and says nothing, a second sound
    // replaces the first, and the attention request of a window that is not shown does nothing.
    DesktopSignals desktop;
    desktop.PlayFile(sounds + "/ding.wav");
    desktop.PlayFile(sounds + "/missing.wav");
    // Built but not shown, so the attention request meets a hidden window.
    QWidget window;
    desktop.Vibrate(Notifications::kVibrationMs);
    SUCCEED();
}

}  // namespace
}  // namespace quillo::ui
