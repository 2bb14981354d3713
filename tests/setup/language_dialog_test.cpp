// The language dialog under Qt's offscreen platform, run through langpick.so's Install_Exit as an
// installer runs it, and driven as a user would: arrow keys on the list, the OK soft key.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "lang/resource_library.h"
#include "setup/dialog/language_dialog.h"
#include "setup/dialog/setup_resources.h"
#include "setup/installer/setup_library.h"
#include "setup/language_placement.h"
#include "setup/language_table.h"
#include "setup/path_text.h"
#include "tests/setup/test_folder.h"

namespace quillo::setup {
namespace {

using testing::ListFolder;
using testing::ReadText;

// Runs act on the modal window once the event loop of its exec() shows it.
void WhenModalShown(std::function<void(QWidget&)> act, int tries = 100) {
    // The timer fires inside the event loop that exec() starts, so this has to be called before
    // the call that blocks. While no modal window is active the function queues itself again with
    // one try less: the default of 100 gives 101 looks, after which it gives up and act never
    // runs.
    QTimer::singleShot(0, [act = std::move(act), tries]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            if (tries > 0) WhenModalShown(std::move(act), tries - 1);
            return;
        }
        act(*modal);
    });
}

// Compares the label without its mnemonic mark, so "&OK" matches "OK"; text() returns a copy, and
// the button keeps its own label. Hidden buttons are passed over, and the result is null when none
// matches.
QAbstractButton* ButtonWithText(QWidget& window, const QString& text) {
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->text().remove(QLatin1Char('&')) == text && button->isVisible()) return button;
    }
    return nullptr;
}

// Each test gets its own QApplication, created before the library is loaded. Members are destroyed
// in reverse order, so the library goes while the application still exists, and the temporary home
// goes last.
class LanguageDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        // QApplication keeps a reference to argc and the argv pointer for its whole life, so both
        // are static rather than locals of SetUp. argv ends with a null entry, as main's does.
        static int argc = 1;
        static char name[] = "language_dialog_test";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QApplication>(argc, argv);
        std::string error;
        library_ = SetupLibrary::Load(
            std::string(QUILLO_PACKAGE_DIR) + "/" + QUILLO_SETUP_LIBRARY_NAME, error);
        ASSERT_TRUE(library_) << error;
        folder_ = home_.Path("opt/quillo");
        testing::WriteLanguageFiles(folder_);
    }
    // Install_Exit with the user's keys on the list, then OK.
    std::string InstallPressing(const std::vector<Qt::Key>& keys) {
        // Queued before InstallExit, because that call does not return until the dialog is closed.
        // The keys are copied into the handler, which runs later from the event loop.
        WhenModalShown([keys](QWidget& dialog) {
            auto* list = dialog.findChild<QComboBox*>();
            ASSERT_NE(list, nullptr);
            // The keys go to the list itself, so the result does not depend on which widget has
            // the focus.
            for (const Qt::Key key : keys) QTest::keyClick(list, key);
            QAbstractButton* ok = ButtonWithText(dialog, QStringLiteral("OK"));
            ASSERT_NE(ok, nullptr);
            ok->click();
        });
        // Returns after the click on OK, with the language already placed. The text read next is
        // the tag of the chosen row, since each language file holds its own.
        EXPECT_EQ(library_->InstallExit(*Utf16FromUtf8(folder_), {}), QUILLO_INSTALL_EXIT_DONE);
        return ReadText(folder_ + "/resourcelib.dll");
    }

    testing::TestHome home_;
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<SetupLibrary> library_;
    std::string folder_;
};

TEST_F(LanguageDialog, OkWithoutTouchingTheListPlacesEnglish) {
    EXPECT_EQ(InstallPressing({}), "eng");
    // This fixture writes no program file, so resourcelib.dll is all that remains once the five
    // language files are removed.
    EXPECT_EQ(ListFolder(folder_), "resourcelib.dll");
}

TEST_F(LanguageDialog, RightOnceThenOkPlacesItalian) {
    EXPECT_EQ(InstallPressing({Qt::Key_Right}), "it");
}

TEST_F(LanguageDialog, TheListWrapsAroundBothEnds) {
    // The list starts at row 0; one step left leads to row 4, the last one.
    EXPECT_EQ(InstallPressing({Qt::Key_Left}), "ger");
}

TEST_F(LanguageDialog, FiveRightsComeBackToEnglish) {
    // Rows 1, 2, 3, 4, then 0 again: the fifth step wraps at the other end.
    EXPECT_EQ(InstallPressing(
                  {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}),
              "eng");
}

TEST_F(LanguageDialog, ShowsThePromptAndTheFiveLanguages) {
    WhenModalShown([](QWidget& dialog) {
        bool prompt = false;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            prompt = prompt || label->text() == QStringLiteral("Please, select language:");
        EXPECT_TRUE(prompt);
        auto* list = dialog.findChild<QComboBox*>();
        ASSERT_NE(list, nullptr);
        // An ASSERT, because the loop below reads five items and would say little about a list of
        // another length.
        ASSERT_EQ(list->count(), 5);
        const char* names[] = {"English", "Italian", "French", "Russian", "German"};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(list->itemText(i), QLatin1String(names[i]));
        EXPECT_EQ(list->currentIndex(), 0);
        // Two steps from row 0 select row 2, French, which is what the closing of the dialog must
        // leave in place.
        QTest::keyClick(list, Qt::Key_Right);
        QTest::keyClick(list, Qt::Key_Right);
        dialog.close();  // a close request keeps the selection
    });
    library_->InstallExit(*Utf16FromUtf8(folder_), {});
    EXPECT_EQ(ReadText(folder_ + "/resourcelib.dll"), "fr");
}

TEST_F(LanguageDialog, EscapeKeepsTheSelection) {
    WhenModalShown([](QWidget& dialog) {
        auto* list = dialog.findChild<QComboBox*>();
        ASSERT_NE(list, nullptr);
        QTest::keyClick(list, Qt::Key_Right);
        // Escape goes to the dialog, not the list. It closes the window with row 1 selected, and
        // Italian is placed rather than the default.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    library_->InstallExit(*Utf16FromUtf8(folder_), {});
    EXPECT_EQ(ReadText(folder_ + "/resourcelib.dll"), "it");
}

TEST_F(LanguageDialog, WithoutItsMenuBarTheDialogSaysSoAndEnglishIsPlaced) {
    // A copy of the table, so the library's own resources stay complete. It is declared before the
    // ResourceLibrary that gets its address and therefore outlives it.
    QuilloResourceTable without_menu_bar = SetupResources();
    without_menu_bar.menu_bar_count = 0;
    without_menu_bar.menu_bars = nullptr;
    lang::ResourceLibrary resources;
    ASSERT_EQ(resources.Attach(&without_menu_bar), lang::OpenResult::kOk);
    QString text, caption;
    // The handler runs inside RunLanguageDialog, while text and caption are still in scope, so it
    // can capture them by reference.
    WhenModalShown([&](QWidget& window) {
        // The modal window is now the message box instead of the language dialog; the cast gives
        // null for any other kind of window.
        auto* box = qobject_cast<QMessageBox*>(&window);
        ASSERT_NE(box, nullptr);
        // Both strings are taken before the click, which ends the box.
        text = box->text();
        caption = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    // Called directly, because InstallExit has no parameter through which the altered table could
    // be passed.
    const int answer = RunLanguageDialog(resources, 0);
    EXPECT_EQ(answer, kNoLanguage);
    EXPECT_EQ(text, QStringLiteral("Can't create menu"));
    EXPECT_EQ(caption, QStringLiteral("Error"));
    // kNoLanguage is not a row of the table, so the placement falls back to English.
    EXPECT_EQ(PlaceLanguageLibrary(folder_, answer).language, kEnglish);
    EXPECT_EQ(ReadText(folder_ + "/resourcelib.dll"), "eng");
}

}  // namespace
}  // namespace quillo::setup
