// The custom statuses dialog with its tree and menu, and the editor's refusals.
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <optional>

#include "core/model/protocol_id.h"
#include "dialog_test_support.h"
#include "lang/resource_ids.h"
#include "platform/qt/qt_text.h"
#include "ui/dialogs/app_dialogs.h"
#include "ui/dialogs/custom_status_editor.h"
#include "ui/dialogs/custom_statuses_dialog.h"

namespace quillo::ui {
namespace {

using testing::Command;
using testing::DialogMessage;
using Outcome = ModalDialog::Outcome;

// Only direct children are read, from column 0 and in tree order, so comparing the result checks
// the order as well as the texts.
std::vector<QString> Children(const QTreeWidgetItem& item) {
    std::vector<QString> texts;
    texts.reserve(static_cast<size_t>(item.childCount()));
    for (int i = 0; i < item.childCount(); ++i) texts.push_back(item.child(i)->text(0));
    return texts;
}

// The top-level items are the base statuses; their custom statuses are left out and read with
// Children.
std::vector<QString> TopLevel(const QTreeWidget& tree) {
    std::vector<QString> texts;
    texts.reserve(static_cast<size_t>(tree.topLevelItemCount()));
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        texts.push_back(tree.topLevelItem(i)->text(0));
    return texts;
}

// Each test starts with three Jabber statuses in the store and nothing for the other services.
class CustomStatusesTest : public testing::DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The two away statuses are deliberately separated by a busy one, so store order and tree
        // order differ. Positions 0, 1 and 2 are "In a meeting", "Coding" and "Lunch", and a
        // status added later lands at position 3.
        statuses().Add(kJabber, kStatusAway, u"In a meeting", 0);
        statuses().Add(kJabber, kStatusBusy, u"Coding", 0);
        statuses().Add(kJabber, kStatusAway, u"Lunch", 0);
    }

    // This is the very store the dialog edits, so changes made through the dialog can be checked
    // here before anything is saved.
    CustomStatusStore& statuses() { return host.custom_statuses.store; }

    // The dialog with an editor that answers with the next reply and records what it was given.
    std::unique_ptr<CustomStatusesDialog> OpenDialog(int32_t service) {
        // The callback takes the place of the editor window, so the dialog's own handling of kinds
        // and texts is tested without opening a second dialog.
        auto dialog = std::make_unique<CustomStatusesDialog>(
            library, host.custom_statuses, service,
            [this](int32_t, int32_t kind, const QString& text) {
                editor_calls.push_back({kind, text});
                // Each reply serves one call only. It is copied out and then cleared, so a further
                // call without a new reply returns nothing, which the dialog takes as a cancelled
                // editor.
                std::optional<CustomStatusChoice> reply = next_reply;
                next_reply.reset();
                return reply;
            });
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void.
        EXPECT_TRUE(dialog->Open(nullptr));
        return dialog;
    }

    // Kinds and texts the dialog passed to the editor as starting values, not the choices that
    // came back.
    std::vector<CustomStatusChoice> editor_calls;
    std::optional<CustomStatusChoice> next_reply;
};

// The order checked here gives the indexes the other tests rely on: 0 online, 1 away, 2 not
// available, 3 busy, 4 invisible.
TEST_F(CustomStatusesTest, TreeListsTheBaseStatusesWithTheirCustomStatuses) {
    const auto dialog = OpenDialog(kJabber);
    QTreeWidget* tree = dialog->Tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(testing::ControlOf<QLabel>(*dialog, res::kCtlCustomTitle)->text(),
              QStringLiteral("Custom Jabber statuses"));
    EXPECT_EQ(TopLevel(*tree),
              (std::vector<QString>{"Online", "Away", "Not available", "Busy", "Invisible"}));
    // Stored at positions 0 and 2, the two away statuses come together under one base and keep
    // their relative order.
    EXPECT_EQ(Children(*tree->topLevelItem(1)), (std::vector<QString>{"In a meeting", "Lunch"}));
    EXPECT_EQ(Children(*tree->topLevelItem(3)), (std::vector<QString>{"Coding"}));
    // The first base is selected on opening, so the menu commands have a base to work from at
    // once.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));

    // These services offer fewer bases, so an index valid for Jabber can mean another status here:
    // index 2 is busy for Google Talk but not available for MSN.
    const struct {
        int32_t service;
        std::vector<QString> bases;
    } others[] = {
        {kAol, {"Away"}},
        {kGoogleTalk, {"Online", "Away", "Busy"}},
        {kYahoo, {"Online", "Away"}},
        {kMsn, {"Online", "Away", "Not available", "Busy"}},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.service);
        // The temporary dialog lives until the end of the full expression, and TopLevel has copied
        // the texts by then.
        EXPECT_EQ(TopLevel(*OpenDialog(other.service)->Tree()), other.bases);
    }
}

// The two commands are missing from the menu altogether when a base is selected, not merely
// disabled, so looking them up gives null.
TEST_F(CustomStatusesTest, EditAndDeleteAreOfferedOnlyForACustomStatus) {
    const auto dialog = OpenDialog(kJabber);
    platform::CommandMenuBar* bar = dialog->Dialog()->MenuBar();
    QMenu* menu = bar->SubMenu(res::kPopupCustomStatusMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(bar->FindCommand(res::kCmdCustomEdit), nullptr);
    EXPECT_EQ(bar->FindCommand(res::kCmdCustomDelete), nullptr);

    QTreeWidget* tree = dialog->Tree();
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    // Qt emits this signal just before a menu pops up. Emitting it by hand brings the menu up to
    // date with the selection without showing it.
    emit menu->aboutToShow();
    // The size must be exact before the fixed indexes 1 and 2 are used below.
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(platform::CommandMenuBar::ItemText(*menu->actions()[1]),
              platform::ToQString(library.String(res::kStrEditCustomStatus)));
    EXPECT_EQ(platform::CommandMenuBar::ItemText(*menu->actions()[2]),
              platform::ToQString(library.String(res::kStrDeleteCustomStatus)));
    // The pointers are compared, not just the texts: the command lookup must reach the same
    // actions the user sees.
    EXPECT_EQ(bar->FindCommand(res::kCmdCustomEdit), menu->actions()[1]);
    EXPECT_EQ(bar->FindCommand(res::kCmdCustomDelete), menu->actions()[2]);

    // Going back to a base must take the two entries out again, leaving a single action.
    tree->setCurrentItem(tree->topLevelItem(0));
    emit menu->aboutToShow();
    EXPECT_EQ(menu->actions().size(), 1);
}

// The selection only supplies the editor's starting kind. Where the new status goes is decided by
// the kind that comes back, here invisible although away was offered.
TEST_F(CustomStatusesTest, AddPutsTheNewStatusUnderItsBaseAndSelectsIt) {
    const auto dialog = OpenDialog(kJabber);
    QTreeWidget* tree = dialog->Tree();
    tree->setCurrentItem(tree->topLevelItem(1)->child(1));  // a custom status: its base is away
    next_reply = CustomStatusChoice{kStatusInvisible, QStringLiteral("Hiding")};
    Command(*dialog, res::kCmdCustomAdd);
    ASSERT_EQ(editor_calls.size(), 1u);
    EXPECT_EQ(editor_calls[0].kind, kStatusAway);
    // Adding starts from an empty text even though the selected custom status, "Lunch", has one.
    EXPECT_TRUE(editor_calls[0].text.isEmpty());
    EXPECT_EQ(Children(*tree->topLevelItem(4)), (std::vector<QString>{"Hiding"}));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(4)->child(0));
    // Three from SetUp and the new one, which is appended at position 3 and not placed next to
    // others of its kind.
    ASSERT_EQ(statuses().Count(kJabber), 4);
    EXPECT_EQ(statuses().At(kJabber, 3)->kind, kStatusInvisible);

    // The first command used up the reply, so this call returns no choice.
    Command(*dialog, res::kCmdCustomAdd);  // editor cancelled: nothing changes
    EXPECT_EQ(statuses().Count(kJabber), 4);
}

// Editing changes the kind as well as the text, so the status has to move to another base in the
// tree.
TEST_F(CustomStatusesTest, EditReplacesAndDeleteRemovesTheSelectedStatus) {
    const auto dialog = OpenDialog(kJabber);
    QTreeWidget* tree = dialog->Tree();
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));  // "In a meeting"
    next_reply = CustomStatusChoice{kStatusBusy, QStringLiteral("Meeting")};
    Command(*dialog, res::kCmdCustomEdit);
    ASSERT_EQ(editor_calls.size(), 1u);
    EXPECT_EQ(editor_calls[0].kind, kStatusAway);
    // Unlike adding, editing hands the editor the existing text to start from.
    EXPECT_EQ(editor_calls[0].text, QStringLiteral("In a meeting"));
    EXPECT_EQ(Children(*tree->topLevelItem(1)), (std::vector<QString>{"Lunch"}));
    EXPECT_EQ(Children(*tree->topLevelItem(3)), (std::vector<QString>{"Coding", "Meeting"}));
    // The selection follows the edited status to its new base, although the item selected before
    // is gone from the away branch.
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Meeting"));

    tree->setCurrentItem(tree->topLevelItem(3)->child(0));  // "Coding"
    Command(*dialog, res::kCmdCustomDelete);
    EXPECT_EQ(Children(*tree->topLevelItem(3)), (std::vector<QString>{"Meeting"}));
    // The store is read directly to check its order. It began as meeting, coding, lunch; the
    // edited entry ends up last, and deleting "Coding" leaves "Lunch", "Meeting".
    std::vector<std::u16string> left;
    left.reserve(static_cast<size_t>(statuses().Count(kJabber)));
    for (int32_t i = 0; i < statuses().Count(kJabber); ++i) {
        left.push_back(statuses().At(kJabber, i)->text.ToStd());
    }
    EXPECT_EQ(left, (std::vector<std::u16string>{u"Lunch", u"Meeting"}));

    // A base status can be neither edited nor deleted.
    tree->setCurrentItem(tree->topLevelItem(1));
    // The commands are sent directly, so the dialog itself must ignore them for a base; their
    // absence from the menu is not enough.
    Command(*dialog, res::kCmdCustomDelete);
    Command(*dialog, res::kCmdCustomEdit);
    EXPECT_EQ(statuses().Count(kJabber), 2);
    // Still the one call from the earlier edit, so the refused edit never reached the editor.
    EXPECT_EQ(editor_calls.size(), 1u);
}

// Escape is not a cancel here: edits go into the store as they are made, so both ways of leaving
// accept the dialog and save.
TEST_F(CustomStatusesTest, DoneAndEscapeSaveTheFile) {
    {
        const auto dialog = OpenDialog(kJabber);
        Command(*dialog, res::kCmdCustomDone);
        EXPECT_EQ(dialog->Result(), Outcome::kAccepted);
    }
    {
        const auto dialog = OpenDialog(kJabber);
        // The key goes to the tree rather than the dialog window, so the dialog has to react to
        // Escape while the tree receives the keys.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog->Tree(), &escape);
        testing::DrainEvents();
        EXPECT_EQ(dialog->Result(), Outcome::kAccepted);
    }
    // One save for each way of closing, although neither dialog changed a status.
    EXPECT_EQ(host.custom_statuses.saves, 2);
    // A second store on the same folder shares no memory with the first, so finding three statuses
    // shows that the file was written.
    CustomStatusStore reread(folder.root());
    reread.Load();
    EXPECT_EQ(reread.Count(kJabber), 3);
}

// These tests open the editor directly, without the statuses dialog; refusals are read from the
// messages the host records.
class CustomStatusEditorTest : public testing::DialogTest {};

// The editor must open on the kind and text it is given, and give back what the user changed them
// to.
TEST_F(CustomStatusEditorTest, SelectsTheGivenStatusAndReturnsTheChoice) {
    CustomStatusEditor editor(library, host, kJabber, kStatusBusy, QStringLiteral("Busy now"));
    ASSERT_TRUE(editor.Open(nullptr));
    QWidget* list = editor.Dialog()->Control(res::kCtlEditorStatus);
    EXPECT_EQ(platform::ListText(list, platform::ListSelection(list)), QStringLiteral("Busy"));
    EXPECT_EQ(testing::TextOf(editor, res::kCtlEditorText), QStringLiteral("Busy now"));
    // With several statuses to choose from, typing starts in the list; compare the AOL case, where
    // it starts in the text box.
    EXPECT_EQ(editor.Dialog()->focusWidget(), list);
    platform::ListSelect(list, 1);  // away
    testing::Type(editor, res::kCtlEditorText, QStringLiteral("Back soon"));
    Command(editor, res::kCmdOk);
    EXPECT_EQ(editor.Result(), Outcome::kAccepted);
    EXPECT_EQ(editor.Choice().kind, kStatusAway);
    EXPECT_EQ(editor.Choice().text, QStringLiteral("Back soon"));
}

// With a single possible status there is nothing to pick, so the list is disabled and the focus
// goes to the text.
TEST_F(CustomStatusEditorTest, AolIsAwayOnly) {
    CustomStatusEditor editor(library, host, kAol, 0, QString());
    ASSERT_TRUE(editor.Open(nullptr));
    QWidget* list = editor.Dialog()->Control(res::kCtlEditorStatus);
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(testing::Entries(editor, res::kCtlEditorStatus), (std::vector<QString>{"Away"}));
    EXPECT_EQ(editor.Dialog()->focusWidget(), editor.Dialog()->Control(res::kCtlEditorText));
}

// The two refusals differ: an empty text brings up a message, while blanks only or a line break
// are refused silently with the text selected. In both cases the editor stays open.
TEST_F(CustomStatusEditorTest, EmptyAndBlankTextsAreRefused) {
    CustomStatusEditor editor(library, host, kMsn, 0, QString());
    ASSERT_TRUE(editor.Open(nullptr));
    Command(editor, res::kCmdOk);
    EXPECT_EQ(editor.Result(), Outcome::kOpen);
    EXPECT_EQ(host.messages, (std::vector<DialogMessage>{{res::kStrCustomStatusEmpty,
                                                          platform::MessageIcon::kInformation}}));

    // Cleared so that the last check covers only the silent refusals below.
    host.messages.clear();
    auto* box = testing::ControlOf<QLineEdit>(editor, res::kCtlEditorText);
    for (const QString& text : {QStringLiteral("   "), QStringLiteral("a\nb")}) {
        box->setText(text);
        Command(editor, res::kCmdOk);
        EXPECT_EQ(editor.Result(), Outcome::kOpen);
        EXPECT_EQ(box->selectedText(), text);  // selected for the user to replace
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(CustomStatusEditorTest, TheLauncherAddsWhatTheEditorAccepts) {
    AppDialogs dialogs(host);
    dialogs.SetShownHook([](ModalDialog& dialog) {
        if (dialog.TemplateId() == res::kDlgCustomStatuses) {
            // The add command opens the editor, whose own hook call types the text and accepts it.
            // The command returns a finished choice, so Done is sent only after the status has
            // been added.
            Command(dialog, res::kCmdCustomAdd);  // online is selected
            Command(dialog, res::kCmdCustomDone);
        } else {
            testing::Type(dialog, res::kCtlEditorText, QStringLiteral("Around"));
            Command(dialog, res::kCmdOk);
        }
    });
    dialogs.CustomStatuses(kYahoo);
    ASSERT_EQ(host.custom_statuses.store.Count(kYahoo), 1);
    EXPECT_EQ(host.custom_statuses.store.At(kYahoo, 0)->kind, kStatusOnline);
    EXPECT_EQ(platform::ToQString(host.custom_statuses.store.At(kYahoo, 0)->text),
              QStringLiteral("Around"));
    EXPECT_EQ(host.custom_statuses.saves, 1);

    // The save count would rise if a dialog had opened and been closed with Done, so the unchanged
    // 1 shows that none did.
    dialogs.CustomStatuses(kIcq);  // ICQ has none: nothing opens
    EXPECT_EQ(host.custom_statuses.saves, 1);
}

}  // namespace
}  // namespace quillo::ui
