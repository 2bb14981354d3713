// General options: the attempts bounds, the list options handed to the contact list, and the
// code page list.
#include "ui/dialogs/options_dialog.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>

#include "core/text/codepage.h"
#include "dialog_test_support.h"
#include "lang/resource_ids.h"
#include "ui/common/build_info.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/code_page_names.h"

namespace quillo::ui {
namespace {

using testing::Command;
using testing::TextOf;
using testing::Type;
using Outcome = ModalDialog::Outcome;

class OptionsDialogTest : public testing::DialogTest {
  protected:
    // Opens the dialog without entering a modal loop, so the test keeps control and presses the
    // buttons itself. The same host object fills both host parameters, and its calls land in one
    // list in the order they were made. The caller owns the dialog.
    std::unique_ptr<OptionsDialog> OpenDialog() {
        auto dialog = std::make_unique<OptionsDialog>(library, *settings, host, host);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(dialog->Open(nullptr));
        return dialog;
    }
};

// Both limits are themselves outside the range: "999" is refused although the field already shows
// 999, and the next test stores 998. Larger numbers become 999. "-3" and text without a number
// become 0. In each case OK leaves the dialog open with the replaced text, and the stored value
// stays 10.
TEST_F(OptionsDialogTest, AttemptsOutsideTheirBoundsAreReplacedAndNotStored) {
    const struct {
        QString typed;
        QString shown;
    } cases[] = {
        {QStringLiteral("999"), QStringLiteral("999")},
        {QStringLiteral("123456789"), QStringLiteral("999")},
        {QStringLiteral("-3"), QStringLiteral("0")},
        {QStringLiteral("abc"), QStringLiteral("0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A new dialog for each case, so the text replaced in one case does not carry over into
        // the next.
        const auto dialog = OpenDialog();
        Type(*dialog, res::kCtlOptAttempts, c.typed);
        Command(*dialog, res::kCmdOk);
        EXPECT_EQ(dialog->Result(), Outcome::kOpen);
        EXPECT_EQ(TextOf(*dialog, res::kCtlOptAttempts), c.shown);
        EXPECT_EQ(settings->Attempts(), 10);
    }
    // A refused OK stops before the contact list is told anything, grouping included.
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(OptionsDialogTest, ConfirmedOptionsAreStoredAndWritten) {
    const auto dialog = OpenDialog();
    EXPECT_EQ(TextOf(*dialog, res::kCtlOptAttempts), QStringLiteral("10"));
    Type(*dialog, res::kCtlOptAttempts, QStringLiteral("998"));
    testing::Check(*dialog, res::kCtlOptAutoconnect, true);
    testing::Check(*dialog, res::kCtlOptSendByEnter, true);
    auto* pages = testing::ControlOf<QComboBox>(*dialog, res::kCtlOptCodepage);
    // The page is looked up by the number kept with the item, not by row, because the rows depend
    // on which pages are supported here. The value is wrapped as qint64 to match the type of the
    // item data.
    pages->setCurrentIndex(pages->findData(QVariant::fromValue<qint64>(1251)));
    Command(*dialog, res::kCmdOk);
    EXPECT_EQ(dialog->Result(), Outcome::kAccepted);

    const auto reread = ReloadSettings();
    EXPECT_EQ(reread->Attempts(), 998);
    EXPECT_TRUE(reread->Autoconnect());
    EXPECT_TRUE(reread->SendByEnter());
    EXPECT_EQ(reread->Codepage(), 1251);
}

TEST_F(OptionsDialogTest, OnlineOnlyGoesToTheListOnlyWhenChangedGroupingAlways) {
    {
        const auto dialog = OpenDialog();
        Command(*dialog, res::kCmdOk);
    }
    // Nothing was changed, yet the grouping is handed over with its current value 0, and
    // online-only is left out.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"with-groups:0"}));

    host.calls.clear();
    {
        const auto dialog = OpenDialog();
        testing::Check(*dialog, res::kCtlOptOnlineOnly, true);
        testing::Check(*dialog, res::kCtlOptWithGroups, true);
        Command(*dialog, res::kCmdOk);
    }
    // Online-only went from 0 to 1, so it is now reported, and it comes before the grouping.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"online-only:1", "with-groups:1"}));
    EXPECT_TRUE(ReloadSettings()->OnlineOnly());
}

TEST_F(OptionsDialogTest, CancelStoresNothing) {
    const auto dialog = OpenDialog();
    Type(*dialog, res::kCtlOptAttempts, QStringLiteral("5"));
    testing::Check(*dialog, res::kCtlOptOnlineOnly, true);
    Command(*dialog, res::kCmdCancel);
    EXPECT_EQ(dialog->Result(), Outcome::kRejected);
    EXPECT_EQ(settings->Attempts(), 10);
    EXPECT_FALSE(settings->OnlineOnly());
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(OptionsDialogTest, CodePageListHoldsTheSupportedPagesOfTheTable) {
    // Built from the same table and the same support check as the program uses, so the expectation
    // fits any platform's converters. The comparison below covers the order too: the dialog must
    // keep the order of the table.
    std::vector<int64_t> expected;
    for (const CodePageName& page : CodePageNames()) {
        if (IsCodePageSupported(page.number)) expected.push_back(page.number);
    }
    EXPECT_EQ(CodePageNames().size(), 57u);
    EXPECT_FALSE(IsCodePageSupported(710));  // in the table, but no converter here

    const auto dialog = OpenDialog();
    QWidget* list = dialog->Dialog()->Control(res::kCtlOptCodepage);
    std::vector<int64_t> offered;
    offered.reserve(static_cast<size_t>(platform::ListCount(list)));
    for (int i = 0; i < platform::ListCount(list); ++i)
        offered.push_back(platform::ListData(list, i));
    EXPECT_EQ(offered, expected);
    // Setting 0: the system's ANSI page.
    EXPECT_EQ(platform::ListData(list, platform::ListSelection(list)), SystemAnsiCodePage());

    // The setting is read when a dialog opens, so a second dialog is needed to see the new
    // selection.
    settings->SetCodepage(866);
    const auto second = OpenDialog();
    QWidget* second_list = second->Dialog()->Control(res::kCtlOptCodepage);
    EXPECT_EQ(platform::ListData(second_list, platform::ListSelection(second_list)), 866);
    // The blank at the end belongs to the name and is compared with the rest.
    EXPECT_EQ(platform::ListText(second_list, platform::ListSelection(second_list)),
              QStringLiteral("MS-DOS Russian (former USSR) "));
}

class AboutDialogTest : public testing::DialogTest {};

TEST_F(AboutDialogTest, ShowsVersionAndBuildDateAndClosesWithOkOrBack) {
    AboutDialog about(library);
    ASSERT_TRUE(about.Open(nullptr));
    // The compiler's date of this build, "Mmm dd yyyy".
    const QString date = testing::ControlOf<QLabel>(about, res::kCtlAboutBuildDate)->text();
    EXPECT_EQ(date, QString::fromLatin1(__DATE__));
    // The compiler pads a day below 10 with a second blank, as in "Mmm  5 yyyy". simplified()
    // folds the two blanks into one, so the format with a single d fits both short and long days.
    EXPECT_TRUE(QDate::fromString(date.simplified(), QStringLiteral("MMM d yyyy")).isValid())
        << date.toStdString();
    EXPECT_EQ(testing::ControlOf<QLabel>(about, res::kCtlAboutVersion)->text(),
              QString::fromLatin1(ProgramVersion()));
    Command(about, res::kCmdOk);
    EXPECT_EQ(about.Result(), Outcome::kAccepted);

    AboutDialog again(library);
    ASSERT_TRUE(again.Open(nullptr));
    // sendEvent delivers at once and does not take the event over, so it may live on the stack and
    // the result can be checked on the next line.
    QKeyEvent back(QEvent::KeyRelease, Qt::Key_Back, Qt::NoModifier);
    QCoreApplication::sendEvent(again.Dialog(), &back);
    EXPECT_EQ(again.Result(), Outcome::kRejected);
}

TEST_F(AboutDialogTest, ADialogWithoutItsMenuBarFailsAndChangesNothing) {
    // A library that has the about template but no menu bars.
    const QuilloDialogTemplate* about_template = nullptr;
    for (const QuilloDialogTemplate& dialog : library.Dialogs()) {
        if (dialog.id == res::kDlgAbout) about_template = &dialog;
    }
    ASSERT_NE(about_template, nullptr);
    // Takes the strings from the real library, one dialog and no menu bars; the pointer to the
    // single template serves as an array of length 1. The table is declared before the library it
    // is attached to and therefore outlives it.
    const QuilloResourceTable table{QUILLO_RESOURCE_MAGIC,
                                    QUILLO_RESOURCE_ABI_VERSION,
                                    "tst",
                                    static_cast<uint32_t>(library.Strings().size()),
                                    library.Strings().data(),
                                    1,
                                    about_template,
                                    0,
                                    nullptr};
    lang::ResourceLibrary without_menus;
    ASSERT_EQ(without_menus.Attach(&table), lang::OpenResult::kOk);
    AboutDialog about(without_menus);
    // Run has to give up before it waits for a user, since nothing here would close the dialog.
    // After the failure no half-built dialog is left.
    EXPECT_EQ(about.Run(nullptr), Outcome::kFailed);
    EXPECT_EQ(about.Dialog(), nullptr);

    // Never opened or attached, so not even the template can be found. The failure shows in the
    // return value of Open and in Result.
    lang::ResourceLibrary none;
    AboutDialog nothing(none);
    EXPECT_FALSE(nothing.Open(nullptr));
    EXPECT_EQ(nothing.Result(), Outcome::kFailed);
}

}  // namespace
}  // namespace quillo::ui
