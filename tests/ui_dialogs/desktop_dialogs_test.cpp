// The dialogs of the desktop layout: sized to what they show in every language (nothing cut,
// nothing overlapping), the menu bar's commands as buttons with OK the default, Enter and Escape
// with real key presses, the template's tab order; and the layout choice of the options dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "core/model/protocol_id.h"
#include "dialog_test_support.h"
#include "lang/resource_ids.h"
#include "platform/qt/window_layout.h"
#include "ui/app/qt_translations.h"
#include "ui/common/layout_setting.h"
#include "ui/dialogs/account_dialog.h"
#include "ui/dialogs/options_dialog.h"

namespace quillo::ui {
namespace {

using Outcome = ModalDialog::Outcome;

// Room a line edit keeps around its text.
constexpr int kEditMargins = 8;

// The parameter is the file name of a language library. The fixture's own library stays English;
// dialogs under test must be given shown, or the same language is measured five times.
class DesktopDialogTest : public testing::DialogTest,
                          public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_EQ(shown.Open(testing::LanguageLibraryPath(GetParam())), lang::OpenResult::kOk);
    }

    // Every visible control shows its whole text and no two of them overlap.
    static void ExpectEverythingFits(const ModalDialog& dialog) {
        std::vector<QWidget*> shown_controls;
        // Direct children only: the inner widgets of a combo box or a line edit lie on top of
        // their parent and would count as overlaps.
        for (QWidget* control : dialog.Dialog()->ClientArea()->findChildren<QWidget*>(
                 QString(), Qt::FindDirectChildrenOnly)) {
            if (!control->isVisible()) continue;
            shown_controls.push_back(control);
            // Taken from each control, since the fonts may differ.
            const QFontMetrics metrics(control->font());
            // A label that wraps may be narrower than its text on one line. It gets no width check
            // but is still tested for its bounds and for overlaps.
            if (auto* label = qobject_cast<QLabel*>(control); label && !label->wordWrap()) {
                EXPECT_GE(label->contentsRect().width(), metrics.horizontalAdvance(label->text()))
                    << label->text().toStdString();
            } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                // A text 100 pixels wide needs an edit of at least 108.
                EXPECT_GE(edit->width(), metrics.horizontalAdvance(edit->text()) + kEditMargins)
                    << edit->text().toStdString();
            } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
                // The size hint includes the check mark beside the caption, which the width of the
                // text alone would miss.
                EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
            } else if (auto* list = qobject_cast<QComboBox*>(control)) {
                // For a combo box the hint also covers the arrow and, by Qt's default policy,
                // entries other than the one displayed.
                EXPECT_GE(list->width(), list->sizeHint().width())
                    << list->currentText().toStdString();
            }
            // A control may fit its text and still stick out of the dialog, where it would be cut
            // off.
            EXPECT_TRUE(dialog.Dialog()->ClientArea()->rect().contains(control->geometry()));
        }
        // Starting j after i compares each pair once and no control with itself: four controls
        // make six checks. Rectangles that merely touch do not intersect.
        for (size_t i = 0; i < shown_controls.size(); ++i) {
            for (size_t j = i + 1; j < shown_controls.size(); ++j) {
                EXPECT_FALSE(
                    shown_controls[i]->geometry().intersects(shown_controls[j]->geometry()))
                    << shown_controls[i]->objectName().toStdString() << " and "
                    << shown_controls[j]->objectName().toStdString();
            }
        }
    }

    // A member, so that the desktop layout is chosen before a test body makes its dialog; the form
    // of a dialog depends on the layout at that time.
    testing::ScopedWindowLayout desktop{platform::WindowLayout::kDesktop};
    lang::ResourceLibrary shown;
};

TEST_P(DesktopDialogTest, AccountDialogFitsItsContentAndOffersTheMenuBarsCommandsAsButtons) {
    AccountDialog dialog(shown, *settings, host, kMsn);
    ASSERT_TRUE(dialog.Open(nullptr));
    // Lets pending layout work finish before sizes and positions are measured.
    testing::DrainEvents();
    // The server name is filled in for MSN without any saved account, so the width check below has
    // a long text to measure.
    EXPECT_EQ(testing::TextOf(dialog, res::kCtlAccountHost),
              QStringLiteral("messenger.hotmail.com"));
    ExpectEverythingFits(dialog);
    // Sized to its content, not to a handheld's screen: no soft keys, real buttons.
    EXPECT_EQ(dialog.Dialog()->findChild<QWidget*>(QStringLiteral("softkeys")), nullptr);
    QPushButton* ok = dialog.Dialog()->Button(res::kCmdOk);
    QPushButton* cancel = dialog.Dialog()->Button(res::kCmdCancel);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    // The default button is the one that Enter presses, so exactly one of the two may have this
    // property.
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(cancel->isDefault());
    EXPECT_EQ(ok->text(), testing::ToQ(shown.String(61150)));  // the library's OK caption

    // The template's order: service, login, password, server, port.
    std::vector<QWidget*> chain;
    QWidget* widget = dialog.Dialog()->Control(res::kCtlAccountService);
    for (int i = 0; i < 5 && widget != nullptr; ++i) {
        chain.push_back(widget);
        widget = widget->nextInFocusChain();
        // Qt's focus chain also holds widgets that take no focus, such as labels; they are stepped
        // over to leave the stops a user meets with Tab. The chain is a ring, so the walk is
        // limited to five stops.
        while (widget != nullptr && widget->focusPolicy() == Qt::NoFocus) {
            widget = widget->nextInFocusChain();
        }
    }
    EXPECT_EQ(chain, (std::vector<QWidget*>{
                         dialog.Dialog()->Control(res::kCtlAccountService),
                         dialog.Dialog()->Control(res::kCtlAccountLogin),
                         dialog.Dialog()->Control(res::kCtlAccountPassword),
                         dialog.Dialog()->Control(res::kCtlAccountHost),
                         dialog.Dialog()->Control(res::kCtlAccountPort),
                     }));
}

TEST_P(DesktopDialogTest, OptionsDialogFitsItsContentCodePageNamesIncluded) {
    // The host is passed twice because the one fake plays two separate roles for this dialog.
    OptionsDialog dialog(shown, *settings, host, host);
    ASSERT_TRUE(dialog.Open(nullptr));
    testing::DrainEvents();
    ExpectEverythingFits(dialog);
}

// Five languages for each TEST_P above. A new language library needs an entry here to have its
// texts measured.
INSTANTIATE_TEST_SUITE_P(Languages, DesktopDialogTest,
                         ::testing::Values("reslib_eng.dll", "reslib_rus.dll", "reslib_ger.dll",
                                           "reslib_fr.dll", "reslib_it.dll"),
                         [](const auto& info) {
                             // "reslib_eng.dll" loses its first seven characters, leaving
                             // "eng.dll", and then everything from the dot, leaving "eng". The dot
                             // has to go because GoogleTest accepts only letters, digits and
                             // underscores in these names.
                             std::string name = std::string(info.param).substr(7);
                             return name.substr(0, name.find('.'));
                         });

// Keyboard and layout behaviour does not depend on the language, so these tests run once, with the
// English library.
class DesktopDialogKeysTest : public testing::DialogTest {
  protected:
    testing::ScopedWindowLayout desktop{platform::WindowLayout::kDesktop};
};

TEST_F(DesktopDialogKeysTest, EnterPressesOkAndEscapeCancels) {
    {
        AccountDialog dialog(library, *settings, host, kJabber);
        ASSERT_TRUE(dialog.Open(nullptr));
        auto* login = testing::ControlOf<QLineEdit>(dialog, res::kCtlAccountLogin);
        // The keys are sent to the login field and not to the dialog, so the test also covers
        // their way from the field up to the dialog.
        login->setFocus();
        QTest::keyClicks(login, QStringLiteral("escape@example.org"));
        QTest::keyClick(login, Qt::Key_Escape);
        testing::DrainEvents();
        EXPECT_EQ(dialog.Result(), Outcome::kRejected);
        // What was typed before Escape must not reach the settings, not even those in memory.
        EXPECT_TRUE(settings->LoadAccount(kJabber).login.IsEmpty());
    }
    AccountDialog dialog(library, *settings, host, kJabber);
    ASSERT_TRUE(dialog.Open(nullptr));
    auto* login = testing::ControlOf<QLineEdit>(dialog, res::kCtlAccountLogin);
    login->setFocus();
    QTest::keyClicks(login, QStringLiteral("ann@example.org"));
    QTest::keyClick(login, Qt::Key_Return);
    testing::DrainEvents();
    EXPECT_EQ(dialog.Result(), Outcome::kAccepted);
    // Read back through a fresh store, so the login must have been written to the file and not
    // just kept in memory.
    EXPECT_EQ(ReloadSettings()->LoadAccount(kJabber).login.ToStd(), "ann@example.org");
}

TEST_F(DesktopDialogKeysTest, TheCompactLayoutIsAnOptionAndKeepsTheHandheldForm) {
    {
        OptionsDialog options(library, *settings, host, host);
        ASSERT_TRUE(options.Open(nullptr));
        auto* compact = testing::ControlOf<QCheckBox>(options, res::kCtlOptCompactLayout);
        ASSERT_NE(compact, nullptr);
        // Unchecked because the fixture chose the desktop layout and nothing is stored yet.
        EXPECT_FALSE(compact->isChecked());
        compact->setChecked(true);
        testing::Command(options, res::kCmdOk);
        EXPECT_EQ(options.Result(), Outcome::kAccepted);
    }
    // OK has two effects, checked one by one: the choice is in the file for the next start, and
    // the running program has already switched.
    EXPECT_EQ(StoredWindowLayout(*ReloadSettings()), platform::WindowLayout::kCompact);
    EXPECT_TRUE(platform::IsCompactLayout());

    // Dialogs made from now on cover the window they belong to and show soft keys.
    QWidget anchor;
    // An unusual position as well as a size, so that a dialog which copied the size alone would
    // fail the geometry check.
    anchor.setGeometry(50, 60, 320, 480);
    AccountDialog dialog(library, *settings, host, kJabber);
    ASSERT_TRUE(dialog.Open(&anchor));
    EXPECT_EQ(dialog.Dialog()->geometry(), anchor.geometry());
    EXPECT_NE(dialog.Dialog()->findChild<QWidget*>(QStringLiteral("softkeys")), nullptr);
    // In the compact form the commands are on the soft keys, so asking for a button gives null.
    EXPECT_EQ(dialog.Dialog()->Button(res::kCmdOk), nullptr);

    // A new dialog has to show the stored choice and not the initial unchecked state.
    OptionsDialog options(library, *settings, host, host);
    ASSERT_TRUE(options.Open(nullptr));
    EXPECT_TRUE(testing::ControlOf<QCheckBox>(options, res::kCtlOptCompactLayout)->isChecked());
}

}  // namespace
}  // namespace quillo::ui

namespace quillo::ui {
namespace {

// Qt's own texts (a line edit's menu, the standard buttons) follow the library's language.
TEST(QtTranslationsTest, QtsOwnTextsFollowTheLibrarysLanguage) {
    // Library languages have three-letter codes and Qt's have two; English maps to none because
    // Qt's source texts are English already.
    EXPECT_EQ(QtLanguageOf("rus"), QStringLiteral("ru"));
    EXPECT_EQ(QtLanguageOf("ger"), QStringLiteral("de"));
    EXPECT_EQ(QtLanguageOf("eng"), QString());
    const QString undo = QStringLiteral("&Undo");
    {
        lang::ResourceLibrary russian;
        ASSERT_EQ(russian.Open(testing::LanguageLibraryPath("reslib_rus.dll")),
                  lang::OpenResult::kOk);
        // Has to live as long as the translated texts are wanted: its end at the closing brace
        // brings the English ones back.
        const QtTranslations texts(russian);
        ASSERT_TRUE(texts.Loaded()) << "Qt's translations (qt6-translations-l10n) are missing";
        // Compared only for being different, since the exact Russian wording belongs to Qt's
        // translation files.
        EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Undo"), undo);
    }
    // Gone with the object; English needs none.
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), undo);
    lang::ResourceLibrary english;
    ASSERT_EQ(english.Open(testing::LanguageLibraryPath("reslib_eng.dll")), lang::OpenResult::kOk);
    EXPECT_FALSE(QtTranslations(english).Loaded());
}

}  // namespace
}  // namespace quillo::ui
