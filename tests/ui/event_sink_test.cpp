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

class EventSinkTest : public UiFixture {
  protected:
    void Notify(Record& record) { app_->Manager().Notify(record); }

    QString Around(uint32_t before, const char* service, uint32_t after) const {
        return Text(before) + QLatin1String(service) + Text(after);
    }
};

TEST_F(EventSinkTest, ContactEventsReachTheListTheChatsAndTheNotifications) {
    Raise(kJabber, kEventContactAdded, "ann@x");
    Raise(kJabber, kEventContactStatus, "ann@x", kStatusAway);
    Raise(kJabber, kEventContactStatus, "ann@x", kStatusOffline);
    Raise(kJabber, kEventContactRenamed, "ann@x");
    Raise(kJabber, kEventAuthorisationRequest, "bob@x");
    Raise(kJabber, kEventContactRemoved, "ann@x");
    EXPECT_THAT(Take(), ElementsAre("list add 5 ann@x",                              //
                                    "list status 5 ann@x 5", "chat status 5 ann@x",  //
                                    "notify online",                                 //
                                    "list status 5 ann@x 0", "chat status 5 ann@x",  //
                                    "list rename 5 ann@x", "chat rename 5 ann@x",    //
                                    "list remove 5 ann@x",                           //
                                    // A dialog opens only once its delivery has returned.
                                    "dialog authorise 5 bob@x"));
}

TEST_F(EventSinkTest, StatusTextsAreTakenSeparatelyFromMsnContactsOnly) {
    Raise(kMsn, kEventStatusTextChanged, "carl@x");
    Raise(kYahoo, kEventStatusTextChanged, "dora");
    EXPECT_THAT(Take(), ElementsAre("list status text 3 carl@x"));
}

TEST_F(EventSinkTest, IncomingMessagesWithTextGoToTheChats) {
    MessageRecord message(kIcq);
    message.code = kEventMessage;
    message.contact = ContactRecord(kIcq);
    message.contact.id = "12345";
    Notify(message);
    message.SetText("hello");
    Notify(message);
    EXPECT_THAT(Take(), ElementsAre("chat message 1 12345 hello"));
}

TEST_F(EventSinkTest, AServiceGoingOfflineLeavesTheListTheChatsAndTheStatusBar) {
    Connect(kYahoo);
    Take();
    Raise(kYahoo, kEventServiceOffline);
    EXPECT_THAT(Take(), ElementsAre("list clear 4", "chat disconnected 4"));
    EXPECT_EQ(app_->States().StateOf(kYahoo), ui::ConnectionState::kOffline);
    EXPECT_THAT(presenter_.Shown(), IsEmpty());
}

TEST_F(EventSinkTest, ALostConnectionRefreshesTheListAndSaysSoOnce) {
    Connect(kMsn);
    Take();
    Raise(kMsn, kEventReconnectsExhausted);
    EXPECT_THAT(Take(), ElementsAre("list clear 3", "chat disconnected 3", "list refresh"));
    EXPECT_THAT(presenter_.Texts(), ElementsAre(Around(res::kStrConnectionLostBefore, "MSN",
                                                       res::kStrConnectionLostAfter)));
}

TEST_F(EventSinkTest, ARefusedLoginIsToldOnceAndTheServiceGoesOffline) {
    Connect(kYahoo);
    Take();
    Raise(kYahoo, kEventLoginRefusedOffline);
    EXPECT_THAT(presenter_.Texts(), ElementsAre(Around(res::kStrLoginRefusedBefore, "Yahoo!",
                                                       res::kStrLoginRefusedAfter)));
    EXPECT_EQ(app_->States().StateOf(kYahoo), ui::ConnectionState::kOffline);
}

struct MessageCase {
    int32_t service;
    int32_t code;
    QString text;
};

TEST_F(EventSinkTest, ServiceEventsShowTheirTextsWithTheStopIcon) {
    const MessageCase cases[] = {
        {kAol, kEventLoginRefused,
         Around(res::kStrLoginRefusedBefore, "AOL", res::kStrLoginRefusedAfter)},
        {kJabber, kEventServiceFailed,
         Around(res::kStrServiceFailedBefore, "Jabber", res::kStrServiceFailedAfter)},
        {kGoogleTalk, kEventServiceError73,
         Around(res::kStrStatusOnline, "Google Talk", res::kStrStatusBusy)},
        {kIcq, kEventContactAlreadyListed, Text(res::kStrAlreadyInList)},
        {kMsn, kEventServerListError, Text(res::kStrServerListError)},
        {kMsn, kEventError65, Text(res::kStrSignedInElsewhere)},
        {kMsn, kEventError66, Text(res::kStrServerBusy)},
        {kIcq, kEventError67, Text(res::kStrTooManyLogins)},
        {kAol, kEventError68, Text(res::kStrRequestRejected)},
    };
    for (const MessageCase& c : cases) {
        presenter_.Shown().clear();
        Raise(c.service, c.code);
        ASSERT_EQ(presenter_.Shown().size(), 1u) << c.code;
        EXPECT_EQ(presenter_.Shown()[0].text, c.text) << c.code;
        EXPECT_EQ(presenter_.Shown()[0].caption, Text(res::kStrTitle));
        EXPECT_EQ(presenter_.Shown()[0].icon, MessageIcon::kStop);
    }
}

TEST_F(EventSinkTest, MissedMessagesNameTheServiceAndTheContact) {
    ContactRecord contact(kIcq);
    contact.code = kEventMissedMessages;
    contact.id = "777111";
    Notify(contact);
    EXPECT_THAT(presenter_.Texts(), ElementsAre("ICQ" + Text(res::kStrMissedMessagesMiddle) +
                                                "777111" + Text(res::kStrMissedMessagesAfter)));
}

TEST_F(EventSinkTest, AnUndeliveredMessageAddsTheOfflineSentenceForAnOfflineContact) {
    ContactRecord contact(kMsn);
    contact.code = kEventError76;
    contact.status = kStatusOnline;
    Notify(contact);
    contact.status = kStatusOffline;
    Notify(contact);
    EXPECT_THAT(presenter_.Texts(), ElementsAre(Text(res::kStrMessageNotDelivered),
                                                Text(res::kStrMessageNotDelivered) + " " +
                                                    Text(res::kStrContactOffline)));
}

TEST_F(EventSinkTest, ServiceTextsShowTheirOwnIconOrInformation) {
    MessageRecord text(kMsn);
    text.code = kEventServiceText;
    text.SetText("Server going down");
    Notify(text);
    text.icon = static_cast<int32_t>(MessageIcon::kExclamation);
    Notify(text);
    ASSERT_EQ(presenter_.Shown().size(), 2u);
    EXPECT_EQ(presenter_.Shown()[0].text, "Server going down");
    EXPECT_EQ(presenter_.Shown()[0].icon, MessageIcon::kInformation);
    EXPECT_EQ(presenter_.Shown()[1].icon, MessageIcon::kExclamation);
}

TEST_F(EventSinkTest, AnIncompleteAccountPromptsOnlyWhileThePromptIsOn) {
    app_->Requests().Request(kGoogleTalk, kStatusOnline);
    EXPECT_THAT(presenter_.Texts(),
                ElementsAre(Around(res::kStrIncompleteAccountBefore, "Google Talk",
                                   res::kStrIncompleteAccountAfter)));
    EXPECT_THAT(Take("dialog"), ElementsAre("dialog account 6"));

    app_->Sink().SetPromptOnIncompleteAccount(false);
    app_->Requests().Request(kGoogleTalk, kStatusOnline);
    EXPECT_EQ(presenter_.Shown().size(), 1u);
    EXPECT_THAT(Take("dialog"), IsEmpty());
}

TEST_F(EventSinkTest, TheOutboxEventsOfAMessageReachItsChat) {
    MessageRecord message(kIcq);
    message.contact = ContactRecord(kIcq);
    message.contact.id = "12345";
    message.SetText("later");
    message.outbox_id = 9;
    message.code = kEventMessageQueued;
    Notify(message);
    message.code = kEventQueuedMessageSent;
    Notify(message);
    EXPECT_THAT(Take(), ElementsAre("chat queued 1 12345 9", "chat queued sent 1 12345 9"));
    EXPECT_THAT(presenter_.Shown(), IsEmpty());
}

TEST_F(EventSinkTest, SignInAndStreamNoticesNameTheServiceAndTheirOwnWords) {
    struct Case {
        int32_t service;
        int32_t code;
        const char* words;  // the session's own text; null: a contact record without any
        uint32_t text;
        MessageIcon icon;
    };
    const Case cases[] = {
        {kAol, kEventSignOnStepMissing, "OSCAR sign-on: no rate info from the server",
         res::kStrSignOnStepMissing, MessageIcon::kStop},
        {kMsn, kEventRedirectLimit, nullptr, res::kStrRedirectLimit, MessageIcon::kStop},
        {kIcq, kEventRedirectUnusable, nullptr, res::kStrRedirectUnusable, MessageIcon::kStop},
        {kJabber, kEventMalformedStream, "unclosed tag", res::kStrMalformedStream,
         MessageIcon::kStop},
        {kYahoo, kEventContactListCut, "the server lists more than 600 contacts",
         res::kStrContactListCut, MessageIcon::kInformation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        presenter_.Shown().clear();
        QString expected = ui::ServiceNameText(c.service) + ": " + Text(c.text);
        if (c.words != nullptr) {
            ContactRecord service_contact(c.service);
            NoticeRecord notice(&service_contact);
            notice.code = c.code;
            notice.text.Assign(StrView8::FromCString(c.words));
            Notify(notice);
            expected += QStringLiteral(".\n") + QString::fromUtf8(c.words);
        } else {
            Raise(c.service, c.code);
        }
        ASSERT_EQ(presenter_.Shown().size(), 1u);
        EXPECT_EQ(presenter_.Shown()[0].text, expected);
        EXPECT_EQ(presenter_.Shown()[0].icon, c.icon);
    }
}

TEST_F(EventSinkTest, ANoticeRepeatedOnEveryReconnectionIsToldOnceUntilTheNextSignIn) {
    Raise(kJabber, kEventMalformedStream);
    Raise(kJabber, kEventMalformedStream);
    Raise(kMsn, kEventMalformedStream);  // another service
    EXPECT_EQ(presenter_.Shown().size(), 2u);
    Connect(kJabber);
    Raise(kJabber, kEventMalformedStream);
    EXPECT_EQ(presenter_.Shown().size(), 3u);
}

TEST_F(EventSinkTest, QuietEventsShowNothing) {
    for (int32_t code : std::initializer_list<int32_t>{
             kEventLogLine, 7, kEventGroupAdded, kEventContactBlocked, kEventContactAllowed, 30, 31,
             kEventEmptyMessageText, kEventListRemoveFailed}) {
        Raise(kMsn, code, "x@y");
    }
    EXPECT_THAT(presenter_.Shown(), IsEmpty());
    EXPECT_THAT(Take(), IsEmpty());
}

}  // namespace
}  // namespace quillo::testing
