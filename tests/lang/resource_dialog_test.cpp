// Dialogs built from templates: controls found by id with the widget their kind asks for, placed
// in dialog units; commands from soft keys and buttons; Escape.
#include "platform/qt/resource_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "platform/qt/spinner_list.h"
#include "qt_test_support.h"

namespace quillo::platform {
namespace {

using testing::DrainEvents;
using testing::LanguageLibraryPath;

// Opens the English library anew for each test. A failed ASSERT in SetUp keeps the test body from
// running, so the tests need not check the library themselves. The dialogs are locals of the test
// bodies and are therefore gone before the library is.
class EnglishDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(library.Open(LanguageLibraryPath("reslib_eng.dll")), lang::OpenResult::kOk);
    }
    lang::ResourceLibrary library;
};

TEST_F(EnglishDialogTest, AccountDialogHasItsControlsById) {
    const std::unique_ptr<ResourceDialog> dialog = ResourceDialog::Create(library, 123);
    // ASSERT, not EXPECT, because the lines below dereference the pointer; a null dialog has to
    // end the test here.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Quillo"));
    EXPECT_NE(dialog->ControlAs<QComboBox>(1002), nullptr);
    QLineEdit* login = dialog->ControlAs<QLineEdit>(1010);
    QLineEdit* password = dialog->ControlAs<QLineEdit>(1011);
    QLineEdit* port = dialog->ControlAs<QLineEdit>(1007);
    ASSERT_NE(login, nullptr);
    ASSERT_NE(password, nullptr);
    ASSERT_NE(port, nullptr);
    EXPECT_NE(dialog->ControlAs<QLineEdit>(1004), nullptr);
    // An id the template does not have gives null. The line after it covers the other way to get
    // null: control 1002 exists, as a combo box, and asking for it as another widget type must not
    // hand back a wrongly cast pointer.
    EXPECT_EQ(dialog->Control(4242), nullptr);
    EXPECT_EQ(dialog->ControlAs<QLineEdit>(1002), nullptr);  // a list is no edit

    EXPECT_EQ(login->maxLength(), 105);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // validate() takes the text and the cursor position by non-const reference, so both need named
    // variables. The letters case accepts either Invalid or Intermediate, since the rule is only
    // that "12a" is no finished port.
    int position = 0;
    QString letters = QStringLiteral("12a");
    EXPECT_NE(port->validator()->validate(letters, position), QValidator::Acceptable);
    QString digits = QStringLiteral("5222");
    EXPECT_EQ(port->validator()->validate(digits, position), QValidator::Acceptable);

    // Placed by the template, in dialog units of the dialog's font.
    const lang::ControlView view = *library.Dialog(123)->FindControl(1010);
    // geometry() is relative to the parent widget, so the rectangle from the template matches only
    // while the control sits directly in the client area, which the next line checks.
    EXPECT_EQ(login->geometry(), dialog->Units().ToPixels(view.Rect()));
    EXPECT_EQ(login->parentWidget(), dialog->ClientArea());
}

TEST_F(EnglishDialogTest, UnknownNumbersGiveNoDialogAndNoMenuBar) {
    EXPECT_EQ(ResourceDialog::Create(library, 999), nullptr);
    const std::unique_ptr<ResourceDialog> dialog = ResourceDialog::Create(library, 142);
    ASSERT_NE(dialog, nullptr);
    // A refused menu bar must leave no trace: no MenuBar() object, and no "softkeys" widget taking
    // up room in the dialog.
    EXPECT_FALSE(dialog->SetMenuBar(999));
    EXPECT_EQ(dialog->MenuBar(), nullptr);
    EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("softkeys")), nullptr);
}

TEST_F(EnglishDialogTest, SoftKeysDeliverTheirCommandsAfterTheClick) {
    // Declared before the dialog, so it is destroyed after it: the compact layout holds for the
    // dialog's whole life and the earlier layout comes back only when the dialog is gone.
    const testing::ScopedWindowLayout compact(WindowLayout::kCompact);
    const std::unique_ptr<ResourceDialog> dialog = ResourceDialog::Create(library, 142);
    ASSERT_TRUE(dialog->SetMenuBar(124));
    std::vector<uint32_t> commands;
    dialog->SetCommandHandler([&](uint32_t command) { commands.push_back(command); });
    auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("softkey_left"));
    auto* cancel = dialog->findChild<QToolButton*>(QStringLiteral("softkey_right"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));

    ok->click();
    EXPECT_TRUE(commands.empty());  // not from inside the click
    // The click only queues the command; the handler runs when the event loop does. Each click
    // gets its own drain, and the handler must then have seen 40055 followed by 40058.
    DrainEvents();
    cancel->click();
    DrainEvents();
    EXPECT_EQ(commands, (std::vector<uint32_t>{40055, 40058}));
}

TEST_F(EnglishDialogTest, ReplacingTheMenuBarLeavesOneSoftKeyBar) {
    const testing::ScopedWindowLayout compact(WindowLayout::kCompact);
    const std::unique_ptr<ResourceDialog> dialog = ResourceDialog::Create(library, 145);
    ASSERT_TRUE(dialog->SetMenuBar(144));
    std::vector<uint32_t> commands;
    // The chat window swaps its menu bar from inside a command, as list mode does.
    dialog->SetCommandHandler([&](uint32_t command) {
        commands.push_back(command);
        if (command == 40066) dialog->SetMenuBar(198);
    });
    // The handler receives 40066 during the drain below and replaces bar 144 with bar 198 while
    // that command is still being handled.
    dialog->MenuBar()->FindCommand(40066)->trigger();
    DrainEvents();
    ASSERT_NE(dialog->MenuBar(), nullptr);
    EXPECT_EQ(dialog->MenuBar()->Id(), 198u);
    // findChildren() also returns hidden widgets, so a count of one means that the old bar has
    // left the dialog's object tree and is not merely out of sight.
    EXPECT_EQ(dialog->findChildren<QWidget*>(QStringLiteral("softkeys")).size(), 1);
    // The command is looked up again through MenuBar(), because actions of the replaced bar must
    // not be used after the swap. Both entries in commands then show that the handler itself
    // survived the change of bar.
    dialog->MenuBar()->FindCommand(40155)->trigger();
    DrainEvents();
    EXPECT_EQ(commands, (std::vector<uint32_t>{40066, 40155}));
}

TEST_F(EnglishDialogTest, AHandlerMayDestroyTheDialog) {
    std::unique_ptr<ResourceDialog> dialog = ResourceDialog::Create(library, 186);
    ASSERT_TRUE(dialog->SetMenuBar(189));
    int calls = 0;
    // The count goes up before reset(), which destroys the dialog this handler was given to. After
    // that call the handler touches none of its captures, and the dialog's code that called it may
    // not use the dialog either.
    dialog->SetCommandHandler([&](uint32_t) {
        ++calls;
        dialog.reset();
    });
    dialog->MenuBar()->FindCommand(40055)->trigger();
    DrainEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dialog, nullptr);
}

TEST_F(EnglishDialogTest, EscapeRejectsUnlessTheProgramTakesIt) {
    // sendEvent() hands the key straight to the widget, so the test does not depend on window
    // focus, which an offscreen window may not get. The drain then lets any queued follow-up run
    // before the checks.
    const auto press_escape = [](QWidget& target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &press);
        DrainEvents();
    };
    std::unique_ptr<ResourceDialog> plain = ResourceDialog::Create(library, 186);
    plain->show();
    press_escape(*plain);
    // Rejected is also the result a QDialog starts with, so the visibility check on the next line
    // is what shows that the key really closed the dialog.
    EXPECT_EQ(plain->result(), QDialog::Rejected);
    EXPECT_FALSE(plain->isVisible());

    std::unique_ptr<ResourceDialog> custom = ResourceDialog::Create(library, 277);
    int escapes = 0;
    // With an escape handler set, the key goes to the program in place of the default reject: the
    // handler runs once and the dialog stays open until the program decides.
    custom->SetEscapeHandler([&] { ++escapes; });
    custom->show();
    press_escape(*custom);
    EXPECT_EQ(escapes, 1);
    EXPECT_TRUE(custom->isVisible());
}

TEST_F(EnglishDialogTest, LabelsShowTextAsWrittenNeverAsMarkup) {
    const std::unique_ptr<ResourceDialog> dialog = ResourceDialog::Create(library, 143);
    QLabel* question = dialog->ControlAs<QLabel>(1021);
    ASSERT_NE(question, nullptr);
    // By default a QLabel guesses whether its text is rich text. PlainText switches the guess off,
    // so text with tags in it is shown letter for letter.
    EXPECT_EQ(question->textFormat(), Qt::PlainText);
    EXPECT_TRUE(question->wordWrap());
    auto* check = dialog->ControlAs<QCheckBox>(1022);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), QStringLiteral("Also add to my contact list"));
}

// ---- every control kind and style, from a template made for the test ----

const QuilloString kStrings[] = {
    {1, 5, u"Title"},
    {2, 9, u"R&D label"},
    {3, 4, u"Push"},
};
// Each row gives id, kind, text limit, position and size in dialog units, styles, and the number
// of the caption string, with 0 for no caption. Control 13, for example, is a multi-line edit
// limited to 8 characters, and control 10 shows string 2. The edit kind appears twice because the
// multi-line style selects a different widget class.
const QuilloDialogControl kControls[] = {
    {10, QUILLO_CONTROL_STATIC, 0, 0, 0, 40, 10, QUILLO_STYLE_CENTER | QUILLO_STYLE_BOLD, 2},
    {11, QUILLO_CONTROL_BUTTON, 0, 0, 12, 40, 14, QUILLO_STYLE_DEFAULT, 3},
    {12, QUILLO_CONTROL_CHECKBOX, 0, 0, 28, 40, 10, QUILLO_STYLE_DISABLED, 2},
    {13, QUILLO_CONTROL_EDIT, 8, 0, 40, 40, 30, QUILLO_STYLE_MULTILINE, 0},
    {14, QUILLO_CONTROL_LIST, 0, 0, 72, 40, 30, QUILLO_STYLE_SORTED, 0},
    {15, QUILLO_CONTROL_DROPDOWN, 0, 44, 0, 40, 12, QUILLO_STYLE_HIDDEN, 0},
    {16, QUILLO_CONTROL_SPINNER, 0, 44, 14, 40, 12, 0, 0},
    {17, QUILLO_CONTROL_TREE, 0, 44, 28, 40, 40, 0, 0},
    {18, QUILLO_CONTROL_EDIT, 0, 44, 70, 40, 12, QUILLO_STYLE_READONLY, 0},
};
// Dialog 5 is 90 by 110 units, takes string 1 as its caption and has 9 controls. The count is
// written by hand and has to match kControls.
const QuilloDialogTemplate kDialogs[] = {{5, 90, 110, 1, 9, kControls}};
// The table has no menu bars: a count of 0 with a null array is valid, as the Attach in the
// fixture confirms.
const QuilloResourceTable kTable = {QUILLO_RESOURCE_MAGIC,
                                    QUILLO_RESOURCE_ABI_VERSION,
                                    "tst",
                                    3,
                                    kStrings,
                                    1,
                                    kDialogs,
                                    0,
                                    nullptr};

// Attaches the table built into the test, so no library file is involved. The dialog is declared
// after the library and is therefore destroyed before it.
class EveryKindTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(library.Attach(&kTable), lang::OpenResult::kOk);
        dialog = ResourceDialog::Create(library, 5);
        ASSERT_NE(dialog, nullptr);
    }
    lang::ResourceLibrary library;
    std::unique_ptr<ResourceDialog> dialog;
};

TEST_F(EveryKindTest, EachKindBecomesItsWidgetWithItsStyles) {
    auto* label = dialog->ControlAs<QLabel>(10);
    ASSERT_NE(label, nullptr);
    // A label without a buddy shows '&' as it is, so string 2 goes in unchanged. The check box
    // below uses the same string but would read '&' as a mnemonic, hence the doubled form there.
    EXPECT_EQ(label->text(), QStringLiteral("R&D label"));
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(label->font().bold());
    auto* button = dialog->ControlAs<QPushButton>(11);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isDefault());
    auto* check = dialog->ControlAs<QCheckBox>(12);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), QStringLiteral("R&&D label"));  // '&' shown, not a mnemonic
    EXPECT_FALSE(check->isEnabled());
    EXPECT_NE(dialog->ControlAs<QPlainTextEdit>(13), nullptr);
    EXPECT_NE(dialog->ControlAs<QListWidget>(14), nullptr);
    auto* dropdown = dialog->ControlAs<QComboBox>(15);
    ASSERT_NE(dropdown, nullptr);
    // isHidden() is true only for a widget hidden explicitly. isVisible() would prove nothing
    // here, because the dialog was never shown and so none of its controls is visible.
    EXPECT_TRUE(dropdown->isHidden());
    EXPECT_NE(dynamic_cast<SpinnerList*>(dialog->Control(16)), nullptr);
    auto* tree = dialog->ControlAs<QTreeWidget>(17);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isHeaderHidden());
    ASSERT_NE(dialog->ControlAs<QLineEdit>(18), nullptr);
    EXPECT_TRUE(dialog->ControlAs<QLineEdit>(18)->isReadOnly());
}

TEST_F(EveryKindTest, AButtonClickSendsTheButtonsId) {
    std::vector<uint32_t> commands;
    dialog->SetCommandHandler([&](uint32_t command) { commands.push_back(command); });
    dialog->ControlAs<QPushButton>(11)->click();
    DrainEvents();
    // The button has no separate command number: its control id, 11, is what the handler receives.
    EXPECT_EQ(commands, std::vector<uint32_t>{11});
}

TEST_F(EveryKindTest, AMultiLineBoxKeepsItsLimit) {
    auto* edit = dialog->ControlAs<QPlainTextEdit>(13);
    // QPlainTextEdit has no maximum length of its own, so the limit of 8 must be enforced from
    // outside, for text set by the program too: ten digits leave "01234567", while "short" with
    // five letters passes unchanged.
    edit->setPlainText(QStringLiteral("0123456789"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("01234567"));
    edit->setPlainText(QStringLiteral("short"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("short"));
}

TEST_F(EveryKindTest, TabOrderFollowsTheTemplate) {
    // The controls in the order the focus chain meets them (inner parts of a control skipped).
    std::vector<int32_t> order;
    // The walk starts at the button, 11, as the label is not among the ids looked for. The focus
    // chain is a ring, so the loop needs its own end: all eight controls found, or 200 steps
    // taken.
    QWidget* widget = dialog->Control(11);
    for (int steps = 0; steps < 200 && order.size() < 8; ++steps) {
        for (int32_t id = 11; id <= 18; ++id) {
            // Comparing with Control(id) skips the inner widgets of compound controls, and the
            // search in order keeps a control from being listed twice if the chain comes round
            // again.
            if (widget == dialog->Control(id) &&
                std::find(order.begin(), order.end(), id) == order.end()) {
                order.push_back(id);
            }
        }
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(order, (std::vector<int32_t>{11, 12, 13, 14, 15, 16, 17, 18}));
}

TEST(DialogUnitsTest, ScaleWithTheFont) {
    QFont small;
    small.setPixelSize(10);
    QFont large;
    large.setPixelSize(20);
    const DialogUnits a(small);
    const DialogUnits b(large);
    // Four horizontal units make one base width and eight vertical units one base height, both
    // taken from the font.
    EXPECT_EQ(a.X(4), a.BaseX());
    EXPECT_EQ(a.Y(8), a.BaseY());
    EXPECT_GT(b.X(160), a.X(160));
    EXPECT_GT(b.Y(170), a.Y(170));
    // Position (4, 8) is one base width and one base height; size 8 by 16 is two of each.
    EXPECT_EQ(a.ToPixels(lang::DialogRect{4, 8, 8, 16}),
              QRect(a.BaseX(), a.BaseY(), 2 * a.BaseX(), 2 * a.BaseY()));
}

}  // namespace
}  // namespace quillo::platform
