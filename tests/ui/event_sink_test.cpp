// The event sink: which part each event of the session manager reaches, and which message the
// events that are told to the user show.
#include <gmock/gmock.h>

#include "core/model/message_record.h"
#include "core/model/notice_record.h"
#include "lang/resource_ids.h"
#include "tests/ui/ui_fixture.h"
#include "ui/common/ui_text.h"

namespace quillo::testing {
namespace {

using platform::MessageIcon;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Events are put in through the session manager, as a session would raise them, and come out in
// two places: the journal of calls to the list, chats, notifications and dialogs, read with Take,
// and the message boxes kept by presenter_. Taking the journal also empties it, so tests that
// connect first call Take once to drop the entries of the sign-in. The boxes pile up until a test
// clears them, so counts include earlier ones. Many tests check both places, because an event that
// reaches one must often leave the other alone.
class EventSinkTest : public UiFixture {
  protected:
    // For records that need more than Raise fills in, such as a text or an outbox number. The
    // manager takes a reference that is not const, so the record must be a named variable, which
    // tests change and send again.
    void Notify(Record& record) { app_->Manager().Notify(record); }

    // Builds the expected sentence from the two resource strings that enclose a service name, so
    // the tests hold in whatever wording the resources have.
    QString Around(uint32_t before, const char* service, uint32_t after) const {
        return Text(before) + QLatin1String(service) + Text(after);
    }
};

// In "list status 5 ann@x 5" the first 5 is the service, Jabber, and the last the status, away;
// the next status line ends in 0 for offline. Going away from the initial state notifies once,
// going offline does not. The authorisation request is raised before the removal, yet its dialog
// comes last because it waits for the delivery to return.
TEST_F(EventSinkTest, ContactEventsReachTheListTheChatsAndTheNotifications) {
    Raise(kJabber, ImEvent::ContactAdded, "ann@x");
    Raise(kJabber, ImEvent::ContactStatus, "ann@x", kStatusAway);
    Raise(kJabber, ImEvent::ContactStatus, "ann@x", kStatusOffline);
    Raise(kJabber, ImEvent::ContactRenamed, "ann@x");
    Raise(kJabber, ImEvent::AuthorisationRequest, "bob@x");
    Raise(kJabber, ImEvent::ContactRemoved, "ann@x");
    EXPECT_THAT(Take(), ElementsAre("list add 5 ann@x",                              //
                                    "list status 5 ann@x 5", "chat status 5 ann@x",  //
                                    "notify online",                                 //
                                    "list status 5 ann@x 0", "chat status 5 ann@x",  //
                                    "list rename 5 ann@x", "chat rename 5 ann@x",    //
                                    "list remove 5 ann@x",                           //
                                    // A dialog opens only once its delivery has returned.
                                    "dialog authorise 5 bob@x"));
}

// Both services raise the same event, but just the MSN one, service 3, leaves an entry.
TEST_F(EventSinkTest, StatusTextsAreTakenSeparatelyFromMsnContactsOnly) {
    Raise(kMsn, ImEvent::StatusTextChanged, "carl@x");
    Raise(kYahoo, ImEvent::StatusTextChanged, "dora");
    EXPECT_THAT(Take(), ElementsAre("list status text 3 carl@x"));
}

TEST_F(EventSinkTest, IncomingMessagesWithTextGoToTheChats) {
    MessageRecord message(kIcq);
    message.code = ImEvent::Message;
    message.contact = ContactRecord(kIcq);
    message.contact.id = "12345";
    // Sent first without a text: this delivery must leave no entry, so the single line expected
    // below comes from the second one.
    Notify(message);
    message.SetText("hello");
    Notify(message);
    EXPECT_THAT(Take(), ElementsAre("chat message 1 12345 hello"));
}

TEST_F(EventSinkTest, AServiceGoingOfflineLeavesTheListTheChatsAndTheStatusBar) {
    Connect(kYahoo);
    // Drops what the sign-in wrote, so that the next Take shows the effects of going offline
    // alone.
    Take();
    Raise(kYahoo, ImEvent::ServiceOffline);
    EXPECT_THAT(Take(), ElementsAre("list clear 4", "chat disconnected 4"));
    EXPECT_EQ(app_->States().StateOf(kYahoo), ui::ConnectionState::kOffline);
    // Going offline is no fault, so the service is cleared from the list and chats without a box.
    EXPECT_THAT(presenter_.Shown(), IsEmpty());
}

TEST_F(EventSinkTest, ALostConnectionRefreshesTheListAndSaysSoOnce) {
    Connect(kMsn);
    Take();
    Raise(kMsn, ImEvent::ReconnectsExhausted);
    // The first two steps are those of a service going offline; the refresh follows them, once the
    // contacts are cleared.
    EXPECT_THAT(Take(), ElementsAre("list clear 3", "chat disconnected 3", "list refresh"));
    EXPECT_THAT(presenter_.Texts(), ElementsAre(Around(res::kStrConnectionLostBefore, "MSN",
                                                       res::kStrConnectionLostAfter)));
}

// One event does two things: it shows the refusal and moves the service's state to offline, with
// no separate ServiceOffline raised.
TEST_F(EventSinkTest, ARefusedLoginIsToldOnceAndTheServiceGoesOffline) {
    Connect(kYahoo);
    Take();
    Raise(kYahoo, ImEvent::LoginRefusedOffline);
    EXPECT_THAT(presenter_.Texts(), ElementsAre(Around(res::kStrLoginRefusedBefore, "Yahoo!",
                                                       res::kStrLoginRefusedAfter)));
    EXPECT_EQ(app_->States().StateOf(kYahoo), ui::ConnectionState::kOffline);
}

// One row: the event, the service that raises it and the complete text of the box expected.
// Caption and icon are the same for all rows and are checked in the loop.
struct MessageCase {
    int32_t service;
    ImEvent code;
    QString text;
};

TEST_F(EventSinkTest, ServiceEventsShowTheirTextsWithTheStopIcon) {
    const MessageCase cases[] = {
        {kAol, ImEvent::LoginRefused,
         Around(res::kStrLoginRefusedBefore, "AOL", res::kStrLoginRefusedAfter)},
        {kJabber, ImEvent::ServiceFailed,
         Around(res::kStrServiceFailedBefore, "Jabber", res::kStrServiceFailedAfter)},
        {kGoogleTalk, ImEvent::ServiceTrouble,
         Around(res::kStrStatusOnline, "Google Talk", res::kStrStatusBusy)},
        {kIcq, ImEvent::ContactAlreadyListed, Text(res::kStrAlreadyInList)},
        {kMsn, ImEvent::ServerListError, Text(res::kStrServerListError)},
        {kMsn, ImEvent::SignedInElsewhere, Text(res::kStrSignedInElsewhere)},
        {kMsn, ImEvent::ServerBusy, Text(res::kStrServerBusy)},
        {kIcq, ImEvent::TooManyLogins, Text(res::kStrTooManyLogins)},
        {kAol, ImEvent::RequestRejected, Text(res::kStrRequestRejected)},
    };
    for (const MessageCase& c : cases) {
        // Without clearing, the second row would find two boxes and the check for exactly one
        // would fail.
        presenter_.Shown().clear();
        Raise(c.service, c.code);
        // An assertion, since the lines below index the first box. The event's number in the
        // output tells which row failed.
        ASSERT_EQ(presenter_.Shown().size(), 1u) << EventNumber(c.code);
        EXPECT_EQ(presenter_.Shown()[0].text, c.text) << EventNumber(c.code);
        EXPECT_EQ(presenter_.Shown()[0].caption, Text(res::kStrTitle));
        EXPECT_EQ(presenter_.Shown()[0].icon, MessageIcon::kStop);
    }
}

// The text is put together from four pieces: service name, middle string, contact id and closing
// string, here with "ICQ" and "777111".
TEST_F(EventSinkTest, MissedMessagesNameTheServiceAndTheContact) {
    ContactRecord contact(kIcq);
    contact.code = ImEvent::MissedMessages;
    contact.id = "777111";
    Notify(contact);
    EXPECT_THAT(presenter_.Texts(), ElementsAre("ICQ" + Text(res::kStrMissedMessagesMiddle) +
                                                "777111" + Text(res::kStrMissedMessagesAfter)));
}

TEST_F(EventSinkTest, AnUndeliveredMessageAddsTheOfflineSentenceForAnOfflineContact) {
    ContactRecord contact(kMsn);
    contact.code = ImEvent::MessageUndelivered;
    contact.status = kStatusOnline;
    Notify(contact);
    // Same event and contact, now offline: the status carried by the record decides whether the
    // second sentence is added after a space.
    contact.status = kStatusOffline;
    Notify(contact);
    EXPECT_THAT(presenter_.Texts(), ElementsAre(Text(res::kStrMessageNotDelivered),
                                                Text(res::kStrMessageNotDelivered) + " " +
                                                    Text(res::kStrContactOffline)));
}

TEST_F(EventSinkTest, ServiceTextsShowTheirOwnIconOrInformation) {
    MessageRecord text(kMsn);
    text.code = ImEvent::ServiceText;
    text.SetText("Server going down");
    // No icon has been set on the record yet, so the box falls back to the information icon; the
    // second delivery names its own and keeps it.
    Notify(text);
    text.icon = static_cast<int32_t>(MessageIcon::kExclamation);
    Notify(text);
    ASSERT_EQ(presenter_.Shown().size(), 2u);
    EXPECT_EQ(presenter_.Shown()[0].text, "Server going down");
    EXPECT_EQ(presenter_.Shown()[0].icon, MessageIcon::kInformation);
    EXPECT_EQ(presenter_.Shown()[1].icon, MessageIcon::kExclamation);
}

TEST_F(EventSinkTest, AnIncompleteAccountPromptsOnlyWhileThePromptIsOn) {
    // Google Talk has no completed account here, so the request cannot start a session. It gives a
    // message and then the account dialog, with 6 as the service.
    app_->Requests().Request(kGoogleTalk, kStatusOnline);
    EXPECT_THAT(presenter_.Texts(),
                ElementsAre(Around(res::kStrIncompleteAccountBefore, "Google Talk",
                                   res::kStrIncompleteAccountAfter)));
    EXPECT_THAT(Take("dialog"), ElementsAre("dialog account 6"));

    app_->Sink().SetPromptOnIncompleteAccount(false);
    app_->Requests().Request(kGoogleTalk, kStatusOnline);
    // Still the one box from the first request, as the list was not cleared; the second request
    // added neither a box nor a dialog.
    EXPECT_EQ(presenter_.Shown().size(), 1u);
    EXPECT_THAT(Take("dialog"), IsEmpty());
}

TEST_F(EventSinkTest, TheOutboxEventsOfAMessageReachItsChat) {
    MessageRecord message(kIcq);
    message.contact = ContactRecord(kIcq);
    message.contact.id = "12345";
    message.SetText("later");
    // The number travels with the message through both events and ends each journal line, so the
    // chat can tell which queued message was sent.
    message.outbox_id = 9;
    message.code = ImEvent::MessageQueued;
    Notify(message);
    message.code = ImEvent::QueuedMessageSent;
    Notify(message);
    EXPECT_THAT(Take(), ElementsAre("chat queued 1 12345 9", "chat queued sent 1 12345 9"));
    EXPECT_THAT(presenter_.Shown(), IsEmpty());
}

// Each notice reads "service: text", and the session's own words, when there are any, follow a
// full stop on a new line. The rows without words come as plain contact records, which shows that
// the sink accepts either kind of record for these events.
TEST_F(EventSinkTest, SignInAndStreamNoticesNameTheServiceAndTheirOwnWords) {
    struct Case {
        int32_t service;
        ImEvent code;
        const char* words;  // the session's own text; null: a contact record without any
        uint32_t text;
        MessageIcon icon;
    };
    const Case cases[] = {
        {kAol, ImEvent::SignOnStepMissing, "OSCAR sign-on: no rate info from the server",
         res::kStrSignOnStepMissing, MessageIcon::kStop},
        {kMsn, ImEvent::RedirectLimit, nullptr, res::kStrRedirectLimit, MessageIcon::kStop},
        {kIcq, ImEvent::RedirectUnusable, nullptr, res::kStrRedirectUnusable, MessageIcon::kStop},
        {kJabber, ImEvent::MalformedStream, "unclosed tag", res::kStrMalformedStream,
         MessageIcon::kStop},
        {kYahoo, ImEvent::ContactListCut, "the server lists more than 600 contacts",
         res::kStrContactListCut, MessageIcon::kInformation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EventNumber(c.code));
        presenter_.Shown().clear();
        // The part every row shares. For the Jabber row it becomes the service name, a colon and
        // the malformed stream text, and later ".\nunclosed tag" is added.
        QString expected = ui::ServiceNameText(c.service) + ": " + Text(c.text);
        if (c.words != nullptr) {
            ContactRecord service_contact(c.service);
            NoticeRecord notice(&service_contact);
            notice.code = c.code;
            notice.text.Assign(StrView8::FromCString(c.words));
            Notify(notice);
            expected += QStringLiteral(".\n") + QString::fromUtf8(c.words);
        } else {
            // Raise sends a contact record, which has no notice text, so expected stays without a
            // second line.
            Raise(c.service, c.code);
        }
        ASSERT_EQ(presenter_.Shown().size(), 1u);
        EXPECT_EQ(presenter_.Shown()[0].text, expected);
        EXPECT_EQ(presenter_.Shown()[0].icon, c.icon);
    }
}

// The count of boxes goes 1, 1, 2, 3: the repeat for Jabber is swallowed, MSN is remembered
// separately, and a new Jabber sign-in lets its notice be told again.
TEST_F(EventSinkTest, ANoticeRepeatedOnEveryReconnectionIsToldOnceUntilTheNextSignIn) {
    Raise(kJabber, ImEvent::MalformedStream);
    Raise(kJabber, ImEvent::MalformedStream);
    Raise(kMsn, ImEvent::MalformedStream);  // another service
    EXPECT_EQ(presenter_.Shown().size(), 2u);
    Connect(kJabber);
    Raise(kJabber, ImEvent::MalformedStream);
    EXPECT_EQ(presenter_.Shown().size(), 3u);
}

// Both outputs must stay empty: these events open no box and leave no entry for the list, chats,
// notifications or dialogs. Some are given by number, to cover codes beyond those named here.
TEST_F(EventSinkTest, QuietEventsShowNothing) {
    for (ImEvent code : std::initializer_list<ImEvent>{
             ImEvent::LogLine, static_cast<ImEvent>(7), ImEvent::GroupAdded,
             ImEvent::ContactBlocked, ImEvent::ContactAllowed, static_cast<ImEvent>(30),
             static_cast<ImEvent>(31), ImEvent::EmptyMessageText, ImEvent::ListRemoveFailed}) {
        Raise(kMsn, code, "x@y");
    }
    EXPECT_THAT(presenter_.Shown(), IsEmpty());
    EXPECT_THAT(Take(), IsEmpty());
}

}  // namespace
}  // namespace quillo::testing
