// The contact list with groups and a chat with emoticons as the user sees them. With
// QUILLO_SCREENSHOT_DIR set (scripts/screenshot_chat.sh) the main window, the chat window in
// both modes and the emoticon picker are written there as PNG pictures.
#include <gtest/gtest.h>

#include <QDir>

#include "core/session/event_codes.h"
#include "lang/resource_ids.h"
#include "storage/settings_store.h"
#include "tests/ui_chat/messenger_fixture.h"
#include "tests/ui_chat/ui_chat_support.h"
#include "ui/chat/conversation_renderer.h"
#include "ui/picker/smile_picker_popup.h"

namespace quillo::testing {
namespace {

// The handheld form: the status pop-up and the chat window over the main window.
class ChatScreenshotTest : public MessengerFixture {
  protected:
    // Set here because every test calls app_->Start() in its body, after this constructor has run,
    // so the layout is in place before the program starts.
    ChatScreenshotTest() { layout_ = "compact"; }

    // Without the variable, or with an empty one, nothing is drawn or written and the tests still
    // make all their other checks. With it, missing folders are created first. A picture that
    // can't be saved fails the test, but the steps after it still run.
    static void Save(QWidget& widget, const char* name) {
        const QString folder = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        const QString path = folder + "/" + QLatin1String(name) + ".png";
        EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
    }
    // Works on a copy, so the caller's record keeps the status it was made with. The change is
    // reported as ContactStatus; the other reports in these tests name no code and take Report's
    // default.
    void Status(const ContactRecord& contact, int32_t status, const char16_t* text) {
        ContactRecord changed = contact;
        changed.status = status;
        changed.status_text = StrView16::FromCString(text);
        Report(changed, ImEvent::ContactStatus);
    }
};

TEST_F(ChatScreenshotTest, ContactListWithGroupsAndAChatWithEmoticons) {
    // A fixed time keeps whatever is drawn from this clock the same in each run, whenever the test
    // is started.
    clock_.SetLocalTime({.year = 2024, .month = 5, .day = 14, .hour = 14, .minute = 3});
    app_->Settings().SetWithGroups(true);
    app_->Start();
    // The four services are connected before the first contact is reported, so each contact below
    // belongs to a service that is already there.
    for (int32_t service : {kIcq, kMsn, kJabber, kYahoo}) Connect(service);
    const ContactRecord ann = MakeContact({.service = kJabber,
                                           .id = "ann@example.com",
                                           .name = "Ann",
                                           .group = "Friends",
                                           .ref = "Friends",
                                           .status = kStatusOnline});
    Report(ann);
    Report(MakeContact({.service = kJabber,
                        .id = "ben@example.com",
                        .name = "Ben",
                        .group = "Friends",
                        .ref = "Friends",
                        .status = kStatusAway}));
    // No name and no status are given, so the list also has to draw an entry with an empty name.
    Report(MakeContact(
        {.service = kJabber, .id = "cy@example.com", .name = "", .group = "Work", .ref = "Work"}));
    const ContactRecord carol = MakeContact({.service = kMsn,
                                             .id = "carol@example.com",
                                             .name = "Carol",
                                             .group = "~",
                                             .ref = "0",
                                             .status = kStatusBusy});
    Report(carol);
    // Same group and ref as Carol, so the two share one group and add a single top-level entry to
    // the count checked below.
    ContactRecord blocked = MakeContact({.service = kMsn,
                                         .id = "dan@example.com",
                                         .name = "Dan",
                                         .group = "~",
                                         .ref = "0",
                                         .status = kStatusOnline});
    // Blocked while his status is online, so the list has both facts to deal with on one contact.
    blocked.blocked = 1;
    Report(blocked);
    Report(MakeContact({.service = kIcq,
                        .id = "12345",
                        .name = "Ida",
                        .group = "General",
                        .ref = "1",
                        .status = kStatusNotAvailable}));
    Report(
        MakeContact({.service = kYahoo, .id = "yul", .name = "Yul", .status = kStatusInvisible}));
    Report(MakeContact({.service = kYahoo, .id = "zoe", .name = "Zoe", .status = kStatusOffline}));
    // The text is long on purpose: the pop-up has to cut it, which the check for the closing "..."
    // relies on.
    Status(ann, kStatusOnline, u"Reading a very long book about the history of instant messaging");

    ui::ContactListView& list = List();
    // The cast is there because ItemOf hands out a pointer to a const item, while setCurrentItem
    // takes a non-const one.
    list.Tree()->setCurrentItem(
        const_cast<QTreeWidgetItem*>(list.ItemOf(kJabber, "ann@example.com")));
    // The pop-up comes after a delay. The test clock is moved one millisecond past it and Tick()
    // then lets the timers notice, so the test doesn't really wait. The order matters: a Tick()
    // before Advance() would find nothing due.
    clock_.Advance(ui::ContactListView::kPopupDelayMs + 1);
    loop_.timers().Tick();
    DrainEvents();
    ASSERT_TRUE(list.Popup().IsShown());
    EXPECT_TRUE(list.Popup().Text().endsWith(QStringLiteral("...")));
    // The pop-up must not reach out past the right edge of the main window. mapToGlobal turns that
    // edge into screen coordinates, so that both sides of the comparison are measured from the
    // same origin.
    EXPECT_LE(list.Popup().Window()->geometry().right(),
              app_->Window().mapToGlobal(QPoint(app_->Window().width(), 0)).x());
    EXPECT_EQ(list.Tree()->topLevelItemCount(), 6);  // 4 groups, 2 Yahoo contacts without one
    Save(app_->Window(), "contact_list_groups");
    Save(*list.Popup().Window(), "contact_list_status_popup");

    app_->Chats().OpenChat(ann);
    Deliver(ann, "Hi there :) did you get the (f) I sent? ;)");
    ChatWindow().ComposeBox()->setPlainText(QStringLiteral("Yes, thanks (l) :D"));
    ChatWindow().Send();
    // Ann's chat is on screen, so Carol's message leaves a notice there; the check for "new
    // message from Carol" looks for it.
    Deliver(carol, "lunch? (C)");
    // Markup in a message must appear as typed: the tags and the ampersand are looked for as plain
    // text below.
    Deliver(ann, "Great :-P <b>not bold</b> & fine");
    // Left unsent, so the picture shows a compose box with text in it. The display takes new lines
    // when posted events run, hence DrainEvents() before its text is read.
    ChatWindow().ComposeBox()->setPlainText(QStringLiteral("typing a reply "));
    DrainEvents();
    const QString shown = ChatWindow().Area()->Display()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("You (")));
    EXPECT_TRUE(shown.contains(QStringLiteral("*** Quillo: new message from Carol ***")));
    EXPECT_TRUE(shown.contains(QStringLiteral("<b>not bold</b> & fine")));
    Save(*ChatWindow().Dialog(), "chat_compose");

    ChatWindow().RunCommand(res::kCmdChatSmileys);
    // ASSERT rather than EXPECT, since the next lines use the pointer.
    ASSERT_NE(ChatWindow().Picker()->Window(), nullptr);
    DrainEvents();
    Save(*ChatWindow().Picker()->Window(), "chat_smile_picker");
    ChatWindow().Picker()->Window()->close();

    app_->Commands().Run(res::kCmdChats);
    DrainEvents();
    EXPECT_EQ(ChatWindow().CurrentMode(), ui::ChatWindow::Mode::kList);
    Save(*ChatWindow().Dialog(), "chat_list");
}

TEST_F(ChatScreenshotTest, AChatWithAQueuedAndAFailedMessage) {
    clock_.SetLocalTime({.year = 2024, .month = 5, .day = 14, .hour = 14, .minute = 3});
    app_->Start();
    Connect(kJabber);
    const ContactRecord ann = MakeContact(
        {.service = kJabber, .id = "ann@example.com", .name = "Ann", .status = kStatusOnline});
    Report(ann);
    app_->Chats().OpenChat(ann);
    Deliver(ann, "Are you there?");
    // The service says each of the two waits in the outbox; the second one then fails there.
    int64_t outbox_id = 0;
    // Send() puts the new line at the end of Ann's conversation, so back() is the line just sent
    // and its local_id ties the queued message to it. The keys run 1, 2, and after the loop
    // outbox_id is still 2, the key of "See you at 8".
    for (const char* text : {"On the train, this goes out once I am back online", "See you at 8"}) {
        ChatWindow().ComposeBox()->setPlainText(QString::fromUtf8(text));
        ChatWindow().Send();
        MessageRecord queued(ann);
        queued.code = ImEvent::MessageQueued;
        queued.local_id = Chats().ConversationOf("ann@example.com").lines.back().local_id;
        queued.outbox_id = ++outbox_id;
        ASSERT_TRUE(queued.SetText(StrView8::FromCString(text)));
        app_->Manager().Notify(queued);
    }
    // No local_id is set here: the outbox key 2 alone has to lead to the second line. The first
    // line, with key 1, must stay queued.
    MessageRecord failed(ann);
    failed.code = ImEvent::MessageNotSent;
    failed.reason = kNotSentExpired;
    failed.outbox_id = outbox_id;
    ASSERT_TRUE(failed.SetText("See you at 8"));
    app_->Manager().Notify(failed);
    DrainEvents();
    const QString shown = ChatWindow().Area()->Display()->toPlainText();
    // The two checks belong to different lines: the clock face to the first, which still waits,
    // and the reason to the second, which expired.
    EXPECT_TRUE(shown.contains(QChar(ui::kQueuedMark))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(LibraryString(res::kStrNotSentExpired))) << shown.toStdString();
    Save(*ChatWindow().Dialog(), "chat_outbox");
}

}  // namespace
}  // namespace quillo::testing
