// Add contact, rename contact and the authorisation question, run through the launcher as the
// main window runs them: modal, with the test acting as the user once each dialog is shown.
#include <QComboBox>
#include <QLabel>
#include <deque>
#include <functional>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "dialog_test_support.h"
#include "lang/resource_ids.h"
#include "ui/dialogs/add_contact_dialog.h"
#include "ui/dialogs/app_dialogs.h"

namespace quillo::ui {
namespace {

using platform::MessageIcon;
using testing::Command;
using testing::DialogMessage;
using testing::Type;

// Plays the user: each step acts on the next dialog shown and should end it. A dialog that sees
// no step, or that a step leaves open, is cancelled, so that a test never hangs on it.
class ContactDialogsTest : public testing::DialogTest {
  protected:
    // Gives every test the same user: a Jabber login of her own, three connected services and
    // groups for each. The hook then lets the queued steps act on the dialogs in the order they
    // are shown.
    void SetUp() override {
        DialogTest::SetUp();
        AccountRecord own = settings->LoadAccount(kJabber);
        // The refusal to add oneself needs an own login to compare with.
        own.login = "me@example.org";
        settings->SaveAccount(own);
        host.connected = {kIcq, kJabber, kMsn};
        // The ICQ and MSN groups have a key that differs from the name, so the tests can tell
        // which of the two ends up in a contact. For Jabber both are the same.
        host.AddGroup(kIcq, "Friends", "12");
        host.AddGroup(kIcq, "Work", "13");
        host.AddGroup(kJabber, "Family", "Family");
        host.AddGroup(kMsn, "Mates", "a1b2");
        // The launcher's calls are modal and return only when their dialog has ended, so the
        // user's actions have to be queued beforehand and run from this hook.
        dialogs.SetShownHook([this](ModalDialog& dialog) {
            shown.push_back(dialog.TemplateId());
            if (steps.empty()) {
                dialog.Dialog()->reject();
                return;
            }
            // The step is taken off the queue before it runs, because it may open another dialog.
            // That re-enters this hook, which must then find the following step at the front.
            const auto step = std::move(steps.front());
            steps.pop_front();
            step(dialog);
            // Rejecting the dialog after noting the failure lets the modal call return, so the
            // rest of the test still runs.
            if (dialog.IsOpen()) {
                ADD_FAILURE() << "dialog " << dialog.TemplateId() << " left open";
                dialog.Dialog()->reject();
            }
        });
    }

    // Fills the add-contact dialog and confirms it.
    static std::function<void(ModalDialog&)> AddAs(int32_t service, const QString& id,
                                                   const QString& name = QString()) {
        // Captures by value, because the step runs later, when the arguments of AddAs are gone.
        return [=](ModalDialog& dialog) {
            // A failed assertion leaves only this lambda. The dialog then stays open, and the hook
            // reports and cancels it.
            ASSERT_EQ(dialog.TemplateId(), res::kDlgAddContact);
            QWidget* list = dialog.Dialog()->Control(res::kCtlAddService);
            // The entry is found by the service number it carries, not by position, since the list
            // holds connected services only: Jabber is number 5 but sits at index 2 here. A
            // service that is not listed leaves the selection as it was.
            for (int i = 0; i < platform::ListCount(list); ++i) {
                if (platform::ListData(list, i) == service) platform::ListSelect(list, i);
            }
            Type(dialog, res::kCtlAddId, id);
            Type(dialog, res::kCtlAddName, name);
            Command(dialog, res::kCmdOk);
        };
    }

    AppDialogs dialogs{host};
    std::deque<std::function<void(ModalDialog&)>> steps;
    std::vector<uint32_t> shown;
};

TEST_F(ContactDialogsTest, AddContactOffersConnectedServicesAndTheirGroups) {
    steps.push_back([](ModalDialog& dialog) {
        // SetUp names Jabber before MSN, yet the list runs by service number: 1, 3, 5.
        EXPECT_EQ(testing::Entries(dialog, res::kCtlAddService),
                  (std::vector<QString>{"ICQ", "MSN", "Jabber"}));
        EXPECT_EQ(testing::Entries(dialog, res::kCtlAddGroup),
                  (std::vector<QString>{"Friends", "Work"}));
        EXPECT_TRUE(dialog.Dialog()->Control(res::kCtlAddName)->isEnabled());
        // Index 2 is Jabber. Selecting it replaces the ICQ groups with Jabber's own.
        platform::ListSelect(dialog.Dialog()->Control(res::kCtlAddService), 2);
        EXPECT_EQ(testing::Entries(dialog, res::kCtlAddGroup), (std::vector<QString>{"Family"}));
        dialog.Dialog()->reject();
    });
    dialogs.AddContact(nullptr);
    EXPECT_EQ(shown, (std::vector<uint32_t>{res::kDlgAddContact}));
    EXPECT_TRUE(host.added.empty());
}

TEST_F(ContactDialogsTest, AcceptedContactCarriesServiceNameIdAndGroup) {
    // Three steps for the three AddContact calls below; each call blocks until its step has ended
    // the dialog, so the results arrive in the same order.
    steps.push_back([](ModalDialog& dialog) {
        platform::ListSelect(dialog.Dialog()->Control(res::kCtlAddGroup), 1);  // Work
        Type(dialog, res::kCtlAddId, QStringLiteral("123456"));
        Type(dialog, res::kCtlAddName, QString::fromUtf16(u"Z\u00f6e"));
        Command(dialog, res::kCmdOk);
    });
    steps.push_back(AddAs(kJabber, QStringLiteral("ann@example.org")));
    steps.push_back(AddAs(kMsn, QStringLiteral("bob@example.com"), QStringLiteral("Bob")));
    dialogs.AddContact(nullptr);
    dialogs.AddContact(nullptr);
    dialogs.AddContact(nullptr);

    ASSERT_EQ(host.added.size(), 3u);
    const ContactRecord& icq = host.added[0];
    EXPECT_EQ(icq.protocol, kIcq);
    EXPECT_EQ(icq.id.Sv(), "123456");
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // written in one piece, the final e would become part of \xb6.
    EXPECT_EQ(icq.name.Sv(),
              "Z\xc3\xb6"
              "e");  // UTF-8
    // The group's key from SetUp goes into ref, while its name goes into group.
    EXPECT_EQ(icq.ref.Sv(), "13");
    EXPECT_EQ(icq.group.Sv(), "Work");  // ICQ and AOL: the entry's text
    const ContactRecord& jabber = host.added[1];
    EXPECT_EQ(jabber.name.Sv(), "ann@example.org");  // no name: the id
    EXPECT_EQ(jabber.group.Sv(), "Family");          // Yahoo, Jabber, Google Talk: the key
    const ContactRecord& msn = host.added[2];
    EXPECT_EQ(msn.ref.Sv(), "a1b2");
    // The MSN group is called Mates in the list, but its name is not passed on; a1b2 in ref is all
    // that identifies it.
    EXPECT_TRUE(msn.group.IsEmpty());  // MSN: by the group id alone
}

TEST_F(ContactDialogsTest, RefusedInputKeepsTheDialogOpenWithItsMessage) {
    const struct {
        int32_t service;
        QString id;
        QString name;
        DialogMessage message;
    } cases[] = {
        {kJabber,
         QStringLiteral("ann:1@example.org"),
         {},
         {res::kStrInvalidContactId, MessageIcon::kStop}},
        {kJabber, QString(), {}, {res::kStrInvalidContactId, MessageIcon::kStop}},
        {kIcq, QStringLiteral("12 34"), {}, {res::kStrInvalidContactId, MessageIcon::kStop}},
        {kMsn,
         QStringLiteral("bob@example"),
         {},
         {res::kStrInvalidAddress, MessageIcon::kExclamation}},
        {kJabber,
         QStringLiteral("ME@example.org"),
         {},
         {res::kStrCannotAddSelf, MessageIcon::kExclamation}},
        {kIcq,
         QStringLiteral("123456"),
         QString(21, 'n'),
         {res::kStrInvalidName, MessageIcon::kExclamation}},
        {kIcq,
         QStringLiteral("123456"),
         QStringLiteral("a\nb"),
         {res::kStrInvalidName, MessageIcon::kExclamation}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        host.messages.clear();
        // Capturing this by reference is sound because the step runs inside the AddContact call
        // below, before the variable goes out of scope.
        bool stayed_open = false;
        // The user tries, reads the message, and gives up with Cancel.
        steps.push_back([&](ModalDialog& dialog) {
            // AddAs only builds the step, so it is called at once on this dialog. Its OK is
            // refused, which leaves the dialog open for the check that follows.
            AddAs(c.service, c.id, c.name)(dialog);
            stayed_open = dialog.IsOpen();
            // Without this the hook would find the dialog still open and fail the test.
            Command(dialog, res::kCmdCancel);
        });
        dialogs.AddContact(nullptr);
        EXPECT_TRUE(stayed_open);
        EXPECT_EQ(host.messages, (std::vector<DialogMessage>{c.message}));
    }
    // Looked at once after all the rows: no refused input may have reached the host as a request.
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(ContactDialogsTest, AServiceWithoutGroupsCannotTakeAContact) {
    // MSN stays connected, so it is still offered as a service but has no group to put the contact
    // in. The id is a valid address, which leaves the missing group as the only reason to refuse.
    host.groups.erase(kMsn);
    steps.push_back([](ModalDialog& dialog) {
        AddAs(kMsn, QStringLiteral("bob@example.com"))(dialog);
        Command(dialog, res::kCmdCancel);
    });
    dialogs.AddContact(nullptr);
    EXPECT_EQ(host.messages, (std::vector<DialogMessage>{{res::kStrNoGroups, MessageIcon::kStop}}));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(ContactDialogsTest, AContactAlreadyListedIsReportedAndNotSent) {
    // The host now knows this contact, so the expected call is the report that it is listed, with
    // no add call beside it.
    host.known.insert({kJabber, "ann@example.org"});
    // AddAs does not cancel, and the hook fails a dialog left open, so this also shows that OK
    // closes the dialog for a contact already listed.
    steps.push_back(AddAs(kJabber, QStringLiteral("ann@example.org")));
    dialogs.AddContact(nullptr);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"listed:ann@example.org"}));
}

TEST_F(ContactDialogsTest, AGivenContactStartsOnItsServiceAndId) {
    // Jabber is not the first service in the list, so the checks in the step cannot pass by mere
    // default: index 2 and the Family group both have to follow from the given contact.
    ContactRecord given(kJabber);
    given.id = "cat@example.org";
    steps.push_back([](ModalDialog& dialog) {
        EXPECT_EQ(platform::ListSelection(dialog.Dialog()->Control(res::kCtlAddService)), 2);
        EXPECT_EQ(testing::TextOf(dialog, res::kCtlAddId), QStringLiteral("cat@example.org"));
        EXPECT_EQ(testing::Entries(dialog, res::kCtlAddGroup), (std::vector<QString>{"Family"}));
        dialog.Dialog()->reject();
    });
    dialogs.AddContact(&given);
}

TEST_F(ContactDialogsTest, RenameTakesTheNewNameAsUtf8) {
    ContactRecord contact(kMsn);
    contact.id = "bob@example.com";
    contact.name = "Bob";
    steps.push_back([](ModalDialog& dialog) {
        EXPECT_EQ(testing::ControlOf<QLabel>(dialog, res::kCtlRenameId)->text(),
                  QStringLiteral("bob@example.com"));
        EXPECT_EQ(testing::ControlOf<QLabel>(dialog, res::kCtlRenameCurrentName)->text(),
                  QStringLiteral("Bob"));
        // The refused empty name leaves the dialog open, which is what allows the second attempt
        // within the same step. The single message expected below belongs to this first try.
        Type(dialog, res::kCtlRenameNewName, QString());
        Command(dialog, res::kCmdOk);  // empty: refused
        Type(dialog, res::kCtlRenameNewName, QString::fromUtf16(u"Bob \u00e9"));
        Command(dialog, res::kCmdOk);
    });
    dialogs.RenameContact(contact);
    EXPECT_EQ(host.messages,
              (std::vector<DialogMessage>{{res::kStrInvalidName, MessageIcon::kExclamation}}));
    // The letter U+00E9 arrives as the two bytes C3 A9, after the id that tells which contact to
    // rename.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"rename:bob@example.com:Bob \xc3\xa9"}));
}

TEST_F(ContactDialogsTest, RefusingAnAuthorisationSendsTheRefusal) {
    ContactRecord asker(kJabber);
    asker.id = "eve@example.org";
    steps.push_back([](ModalDialog& dialog) {
        EXPECT_EQ(testing::ControlOf<QLabel>(dialog, res::kCtlAuthQuestion)->text(),
                  QStringLiteral("Do you want to authorize user eve@example.org?"));
        testing::Check(dialog, res::kCtlAuthAddToList, true);  // ignored with no
        Command(dialog, res::kCmdNo);
    });
    dialogs.AuthorisationQuestion(asker);
    EXPECT_EQ(shown, (std::vector<uint32_t>{res::kDlgAuthorisation}));
    // The number at the end is the answer's event code: 14 for a refusal, 13 for a grant in the
    // tests below.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"answer:eve@example.org:14"}));
}

TEST_F(ContactDialogsTest, GrantingWithTheCheckBoxAddsTheContactBeforeTheAnswer) {
    ContactRecord asker(kJabber);
    asker.id = "eve@example.org";
    steps.push_back([](ModalDialog& dialog) {
        testing::Check(dialog, res::kCtlAuthAddToList, true);
        Command(dialog, res::kCmdYes);
    });
    // Runs on the add-contact dialog that follows the question. Its id is already filled in from
    // the asker, so confirming needs no typing.
    steps.push_back([](ModalDialog& dialog) {
        ASSERT_EQ(dialog.TemplateId(), res::kDlgAddContact);
        EXPECT_EQ(testing::TextOf(dialog, res::kCtlAddId), QStringLiteral("eve@example.org"));
        Command(dialog, res::kCmdOk);
    });
    dialogs.AuthorisationQuestion(asker);
    EXPECT_EQ(shown, (std::vector<uint32_t>{res::kDlgAuthorisation, res::kDlgAddContact}));
    // The order matters here: the contact is added first and the grant is sent after it.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"add:eve@example.org", "answer:eve@example.org:13"}));
}

TEST_F(ContactDialogsTest, GrantingWithoutTheCheckBoxOnlyAnswers) {
    ContactRecord asker(kIcq);
    asker.id = "55555";
    // The check box is left alone, so the grant is the only request the host receives.
    steps.push_back([](ModalDialog& dialog) { Command(dialog, res::kCmdYes); });
    dialogs.AuthorisationQuestion(asker);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"answer:55555:13"}));
}

TEST_F(ContactDialogsTest, QuestionsStackAndTheLatestComesToTheFront) {
    ContactRecord first(kJabber);
    first.id = "one@example.org";
    ContactRecord second(kJabber);
    second.id = "two@example.org";
    // While the first question waits, a second one arrives and is answered first.
    steps.push_back([&](ModalDialog& dialog) {
        EXPECT_TRUE(dialogs.BringOpenDialogToFront());
        // This call is nested inside the first dialog's own and returns only when the second
        // question is answered. The hook meanwhile takes the next step from the queue, which is
        // why both steps are pushed before anything is opened.
        dialogs.AuthorisationQuestion(second);
        dialog.Dialog()->reject();  // then the first is closed without an answer
    });
    steps.push_back([&](ModalDialog& dialog) {
        EXPECT_TRUE(dialogs.BringOpenDialogToFront());
        Command(dialog, res::kCmdYes);
    });
    dialogs.AuthorisationQuestion(first);
    // The second question finishes inside the first one's step, so its grant is recorded first.
    // Closing the first without a choice still sends an answer, and that answer is the refusal,
    // 14.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"answer:two@example.org:13", "answer:one@example.org:14"}));
    // With both dialogs gone there is nothing left to bring forward.
    EXPECT_FALSE(dialogs.BringOpenDialogToFront());
}

TEST_F(ContactDialogsTest, AnOpenDialogIsBroughtForwardInsteadOfASecondOne) {
    steps.push_back([&](ModalDialog& dialog) {
        // Returns at once instead of waiting on a dialog. Had a second one opened, the hook would
        // have added its template id to shown, and the comparison below would find two entries.
        dialogs.AddContact(nullptr);  // already open: no second dialog
        Command(dialog, res::kCmdCancel);
    });
    dialogs.AddContact(nullptr);
    EXPECT_EQ(shown, (std::vector<uint32_t>{res::kDlgAddContact}));
}

}  // namespace
}  // namespace quillo::ui
