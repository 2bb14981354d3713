// Pictures of the dialogs, drawn on Qt's offscreen platform, in English and in Russian. They are
// written only when QUILLO_SCREENSHOT_DIR names a folder (scripts/screenshot_dialogs.sh); without
// it the dialogs are still drawn and the pictures checked to be there.
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTreeWidget>
#include <filesystem>

#include "core/model/protocol_id.h"
#include "dialog_test_support.h"
#include "lang/resource_ids.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/account_dialog.h"
#include "ui/dialogs/add_contact_dialog.h"
#include "ui/dialogs/custom_statuses_dialog.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/notifications/sound_folder.h"
#include "ui/notifications/sounds_dialog.h"

namespace quillo::ui {
namespace {

// The parameter is the file name of a language library, so each test body runs once for each
// library listed in the instantiation at the end. The dialogs are given shown_library, which the
// parameter chooses.
class DialogScreenshotTest : public testing::DialogTest,
                             public ::testing::WithParamInterface<const char*> {
  protected:
    // This override replaces the base set-up, so it has to call it. A library that fails to open
    // is a fatal failure here, and googletest then skips the test body.
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_EQ(shown_library.Open(testing::LanguageLibraryPath(GetParam())),
                  lang::OpenResult::kOk);
    }

    // Draws the open dialog and writes it as NAME_LANGUAGE.png when asked to.
    void Picture(ModalDialog& dialog, const char* name) {
        // A fatal assertion leaves only this helper. The test body carries on with its next
        // dialog.
        ASSERT_NE(dialog.Dialog(), nullptr);
        // Pending events are handled before the grab, so that the picture shows the dialog after
        // them.
        testing::DrainEvents();
        const QPixmap picture = dialog.Dialog()->grab();
        ASSERT_FALSE(picture.isNull());
        EXPECT_GE(picture.width(), 200);
        // An unset variable and one set to nothing both give an empty array, and both skip the
        // writing.
        const QByteArray folder = qgetenv("QUILLO_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        // For the name "account" and the language "rus" this gives "account_rus.png" in the
        // folder. The folder must exist already, as saving a pixmap doesn't create it and the
        // expectation below would fail.
        const QString file =
            QDir(QString::fromLocal8Bit(folder))
                .filePath(
                    QStringLiteral("%1_%2.png")
                        .arg(QLatin1String(name), QLatin1String(shown_library.Language().data(),
                                                                shown_library.Language().size())));
        EXPECT_TRUE(picture.save(file, "PNG")) << file.toStdString();
    }

    // A fixture member outlives the dialogs, which are locals of the test bodies.
    lang::ResourceLibrary shown_library;
};

TEST_P(DialogScreenshotTest, AccountAndOptions) {
    // Loading first keeps the account's other fields as they are; the record is saved before the
    // dialog is built from the same store.
    AccountRecord account = settings->LoadAccount(kJabber);
    account.login = "ann@example.org";
    account.password = "secret";
    settings->SaveAccount(account);
    AccountDialog account_dialog(shown_library, *settings, host, kJabber);
    ASSERT_TRUE(account_dialog.Open(nullptr));
    Picture(account_dialog, "account");

    settings->SetAttempts(10);
    settings->SetWithGroups(true);
    OptionsDialog options(shown_library, *settings, host, host);
    ASSERT_TRUE(options.Open(nullptr));
    Picture(options, "options");
}

TEST_P(DialogScreenshotTest, ContactsStatusesSoundsAndAbout) {
    host.connected = {kIcq, kJabber};
    host.AddGroup(kIcq, "Friends", "1");
    AddContactDialog add(shown_library, host, host, *settings, nullptr);
    ASSERT_TRUE(add.Open(nullptr));
    Picture(add, "add_contact");

    host.custom_statuses.store.Add(kMsn, kStatusAway, u"In a meeting", 0);
    CustomStatusesDialog statuses(shown_library, host.custom_statuses, kMsn, {});
    ASSERT_TRUE(statuses.Open(nullptr));
    statuses.Tree()->expandAll();
    Picture(statuses, "custom_statuses");

    // The files exist before SoundFolder is given their folder. Four bytes are enough for a
    // picture, as nothing is played here.
    const std::string sound_folder = folder.Path("sounds");
    std::filesystem::create_directories(sound_folder);
    for (const char* name : {"ding.wav", "chime.wav", "knock.wav"}) {
        testing::WriteAll(sound_folder + "/" + name, "RIFF");
    }
    settings->SetNewMsgSound(true);
    const SoundFolder sounds(sound_folder);
    SoundsDialog sounds_dialog(shown_library, *settings, sounds, {});
    ASSERT_TRUE(sounds_dialog.Open(nullptr));
    Picture(sounds_dialog, "sounds");

    AboutDialog about(shown_library);
    ASSERT_TRUE(about.Open(nullptr));
    Picture(about, "about");
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogScreenshotTest,
                         ::testing::Values("reslib_eng.dll", "reslib_rus.dll"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names can't contain the dot of a file name, hence these words.
                             // They follow the order of the values above: index 0 is English and
                             // any other index Russian, so a third library needs a name of its
                             // own, because googletest refuses duplicates.
                             return info.index == 0 ? std::string("English")
                                                    : std::string("Russian");
                         });

}  // namespace
}  // namespace quillo::ui
