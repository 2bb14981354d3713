// The contact list: contacts and groups per service, the two options with their rebuilds, the
// status icons, the selection and its status pop-up (driven by a manual clock), and Return.
#include "ui/contact_list/contact_list_view.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "platform/qt/program_icons.h"
#include "platform/timers.h"
#include "storage/settings_store.h"
#include "ui_chat_support.h"

namespace quillo::ui {
namespace {

using testing::ContactSpec;
using testing::MakeContact;

// Stands in for the rest of the program: the connected set decides which services the list goes
// through when online-only is switched, and opened records the chats it asks for.
class FakeListHost final : public ContactListHost {
  public:
    bool IsConnected(int32_t service) const override { return connected.count(service) != 0; }
    void OpenChat(const ContactRecord& contact) override { opened.push_back(contact); }

    std::set<int32_t> connected{1, 2, 3, 4, 5, 6};
    std::vector<ContactRecord> opened;
};

// Brings icons to one size and one pixel format. QImage equality compares the format as well, so
// equal pictures in different formats would not match otherwise.
QImage ImageOf(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Drives a real list with settings that are not saved and a clock moved by hand. Tests report
// contacts to the view and read the result from its tree, so most checks need no visible window.
class ContactListTest : public ::testing::Test {
  protected:
    // The list of the handheld form, with its status pop-up.
    testing::ScopedWindowLayout compact{platform::WindowLayout::kCompact};
    ContactListTest() {
        window.resize(240, 320);
        view.Create(window);
        view.Widget()->setGeometry(0, 0, 240, 320);
    }

    // A spec that names no service ends up under service 5, which is why tests look such contacts
    // up with 5. One that names no status is offline.
    ContactRecord Add(const ContactSpec& spec) {
        const ContactRecord contact = MakeContact(spec);
        view.AddContact(contact);
        return contact;
    }
    // The record carries no name or group, just service, id, status and text. The view has to find
    // the contact by service and id and go on using the name and group from its first report.
    void SetStatus(int32_t service, const char* id, int32_t status, const char16_t* text = u"") {
        ContactRecord contact = MakeContact({.service = service, .id = id, .status = status});
        contact.status_text = StrView16::FromCString(text);
        view.UpdateContactStatus(contact);
    }
    // Shown means that the contact has an item in the tree. A contact inside a collapsed group
    // counts as shown too.
    bool Shown(int32_t service, const char* id) const { return Item(service, id) != nullptr; }
    const QTreeWidgetItem* Item(int32_t service, const char* id) const {
        return view.ItemOf(service, StrView8::FromCString(id));
    }
    // The text of the contact's parent node; empty at the top level.
    QString ParentOf(int32_t service, const char* id) const {
        const QTreeWidgetItem* item = Item(service, id);
        // A contact without an item also gives an empty string, so a test for the top level should
        // check Shown first.
        return item != nullptr && item->parent() != nullptr ? item->parent()->text(0) : QString();
    }
    QStringList TopLevel() const {
        QStringList texts;
        const QTreeWidget& tree = *view.Tree();
        for (int i = 0; i < tree.topLevelItemCount(); ++i) texts << tree.topLevelItem(i)->text(0);
        return texts;
    }
    // A missing node gives false, so a true result also proves that the group still has its node.
    bool NodeImageIs(int32_t service, const char* key, int bitmap) const {
        const QTreeWidgetItem* node = view.GroupNodeOf(service, StrView8::FromCString(key));
        return node != nullptr && ImageOf(node->icon(0)) == ImageOf(platform::ProgramIcon(bitmap));
    }
    void Select(int32_t service, const char* id) {
        view.Tree()->setCurrentItem(const_cast<QTreeWidgetItem*>(Item(service, id)));
    }
    // One millisecond past the delay. The clock alone starts nothing; the timer's action happens
    // inside Tick.
    void PassPopupDelay() {
        clock.Advance(ContactListView::kPopupDelayMs + 1);
        timers.Tick();
    }

    static SettingsStoreOptions InMemory() {
        SettingsStoreOptions options;
        // This keeps the tests away from the secret storage of the desktop they run on.
        options.use_secret_service = false;
        return options;
    }

    // The view is built last because it takes references to the host, the settings and the timers,
    // and the timers in turn need the clock. Destruction runs the other way, so the view goes
    // while they all still exist.
    SettingsStore settings{std::string(), InMemory()};  // defaults, never saved
    platform::ManualClock clock;
    platform::Timers timers{clock};
    FakeListHost host;
    QWidget window;
    ContactListView view{host, settings, timers};
};

TEST_F(ContactListTest, GroupTildeIsShownAsCommon) {
    view.SetWithGroups(true);
    Add({.id = "ann", .name = "Ann", .group = "~", .ref = "g0", .status = 1});
    EXPECT_EQ(ParentOf(5, "ann"), QStringLiteral("common"));
    EXPECT_EQ(TopLevel(), QStringList{"common"});
}

TEST_F(ContactListTest, GroupsOfAServiceInArrivalOrderWhetherShownOrNot) {
    Add({.service = kMsn, .id = "a", .group = "Work", .ref = "2"});
    Add({.service = kMsn, .id = "b", .group = "", .ref = "7"});
    // The key "2" is known by now, so three MSN contacts give two groups. The ICQ group must not
    // appear among them. Grouping is still off here, yet the groups are collected.
    Add({.service = kMsn, .id = "c", .group = "Work", .ref = "2"});
    Add({.service = kIcq, .id = "1", .group = "Other", .ref = "9"});
    const std::vector<ContactGroup> groups = view.Groups(kMsn);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, QStringLiteral("Work"));
    EXPECT_EQ(groups[0].key.ToStd(), "2");
    EXPECT_EQ(groups[1].name, QStringLiteral("7"));  // the key stands in for no name
    EXPECT_TRUE(view.Groups(kYahoo).empty());
}

TEST_F(ContactListTest, ContactReportedTwiceKeepsItsFirstReport) {
    Add({.id = "ann", .name = "Ann", .status = 1});
    // The second report is dropped as a whole, name and status alike. Changes to a known contact
    // go through UpdateContactStatus and RenameContact instead.
    Add({.id = "ann", .name = "Other", .status = 0});
    EXPECT_EQ(TopLevel(), QStringList{"Ann"});
    EXPECT_EQ(view.FindContact("ann")->status, 1);
}

TEST_F(ContactListTest, OnlineOnlyHidesOfflineContactsAndShowsThemWhenTheyComeOnline) {
    view.SetOnlineOnly(true);
    const ContactRecord bob = Add({.id = "bob", .name = "Bob"});
    EXPECT_FALSE(Shown(5, "bob"));
    // Hiding takes away the item, not the record. The list has to remember the contact to be able
    // to show it later.
    EXPECT_TRUE(view.IsKnown(bob));
    SetStatus(5, "bob", kStatusAway);
    EXPECT_TRUE(Shown(5, "bob"));
    SetStatus(5, "bob", kStatusOffline);
    EXPECT_FALSE(Shown(5, "bob"));
    EXPECT_TRUE(view.IsKnown(bob));
}

TEST_F(ContactListTest, ContactWithoutGroupKeyComesOnlineAtTheTopLevel) {
    view.SetOnlineOnly(true);
    view.SetWithGroups(true);
    Add({.id = "ann", .name = "Ann", .group = "Work", .ref = "w"});
    Add({.id = "bob", .name = "Bob"});
    // Bob comes online before Ann, yet "Work" stands before him at the top level: a contact
    // without a group key goes after the group nodes.
    SetStatus(5, "bob", kStatusOnline);
    SetStatus(5, "ann", kStatusOnline);
    ASSERT_TRUE(Shown(5, "bob"));
    EXPECT_EQ(ParentOf(5, "bob"), QString());
    EXPECT_EQ(ParentOf(5, "ann"), QStringLiteral("Work"));
    EXPECT_EQ(TopLevel(), (QStringList{"Work", "Bob"}));
}

TEST_F(ContactListTest, CollapsedGroupShowsItsClosedImageAndReopensForAContactComingOnline) {
    view.SetWithGroups(true);
    Add({.service = kMsn, .id = "a@x", .name = "A", .group = "Friends", .ref = "1", .status = 1});
    Add({.service = kMsn, .id = "b@x", .name = "B", .group = "Friends", .ref = "1"});
    QTreeWidgetItem* node = const_cast<QTreeWidgetItem*>(view.GroupNodeOf(kMsn, "1"));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isExpanded());
    EXPECT_TRUE(NodeImageIs(kMsn, "1", 285));  // MSN open

    // Collapsing through the tree rather than through the view tests that the view notices the
    // change and swaps the image itself.
    view.Tree()->collapseItem(node);           // as the user does
    EXPECT_TRUE(NodeImageIs(kMsn, "1", 284));  // MSN closed
    EXPECT_FALSE(view.ShowsOpenImage(kMsn, "1"));

    // The node is the same one as before the collapse, and a contact coming online opens it again
    // so that the contact can be seen.
    SetStatus(kMsn, "b@x", kStatusOnline);
    EXPECT_TRUE(node->isExpanded());
    EXPECT_TRUE(NodeImageIs(kMsn, "1", 285));
}

TEST_F(ContactListTest, LastContactLeavingAnOpenGroupShowsItsClosedImage) {
    view.SetWithGroups(true);
    const ContactRecord ann = Add(
        {.service = kIcq, .id = "100", .name = "Ann", .group = "Pals", .ref = "7", .status = 1});
    const ContactRecord bob = Add(
        {.service = kIcq, .id = "200", .name = "Bob", .group = "Pals", .ref = "7", .status = 1});
    ASSERT_TRUE(view.ShowsOpenImage(kIcq, "7"));
    view.RemoveContact(ann);
    EXPECT_TRUE(NodeImageIs(kIcq, "7", 283));  // ICQ open: one contact is left
    view.RemoveContact(bob);
    // NodeImageIs needs a node, so this also shows that a group left empty stays in the tree,
    // closed.
    EXPECT_TRUE(NodeImageIs(kIcq, "7", 282));  // ICQ closed
    EXPECT_FALSE(view.IsKnown(bob));
}

TEST_F(ContactListTest, ClearServiceRemovesExactlyThatServicesContactsAndGroups) {
    view.SetWithGroups(true);
    Add({.service = kYahoo, .id = "y1", .name = "Yan", .group = "Y", .ref = "Y", .status = 1});
    Add({.service = kYahoo, .id = "y2", .name = "Yul"});
    Add({.service = kJabber, .id = "j1", .name = "Jo", .group = "J", .ref = "J", .status = 1});
    // This contact has the same id as the Yahoo one. Clearing has to compare the service as well,
    // or it would take the wrong contact along.
    Add({.service = kJabber, .id = "y1", .name = "Same id", .status = 1});

    view.ClearService(kYahoo);
    EXPECT_EQ(TopLevel(), (QStringList{"J", "Same id"}));
    EXPECT_FALSE(view.IsKnown(MakeContact({.service = kYahoo, .id = "y2"})));
    EXPECT_EQ(view.GroupNodeOf(kYahoo, "Y"), nullptr);
    EXPECT_TRUE(Shown(kJabber, "j1"));
    // Looking up by id alone now leads to the Jabber contact, as the Yahoo contact with that id is
    // gone.
    EXPECT_EQ(view.FindContact("y1")->protocol, kJabber);

    // A later report of the same contact shows it again, with its group.
    Add({.service = kYahoo, .id = "y1", .name = "Yan", .group = "Y", .ref = "Y", .status = 1});
    EXPECT_EQ(ParentOf(kYahoo, "y1"), QStringLiteral("Y"));
}

TEST_F(ContactListTest, ContactsRemovedOrRenamedWhileHiddenComeBackAsTheyAreNow) {
    view.SetOnlineOnly(true);
    const ContactRecord gone = Add({.id = "gone", .name = "Gone"});
    Add({.id = "old", .name = "Old name"});
    // Both contacts are offline and have no item at this point, so removing and renaming must
    // reach the remembered records. The rebuild below makes its items from those.
    view.RemoveContact(gone);
    ContactRecord renamed = MakeContact({.id = "old", .name = "New name"});
    view.RenameContact(renamed);

    view.SetOnlineOnly(false);
    EXPECT_EQ(TopLevel(), QStringList{"New name"});
}

TEST_F(ContactListTest, OnlineOnlyWalksOnlyTheConnectedServices) {
    Add({.service = kIcq, .id = "1", .name = "Icq"});
    Add({.service = kAol, .id = "a", .name = "Aol"});
    host.connected = {kIcq};
    view.SetOnlineOnly(true);
    // Just ICQ is connected, so its offline contact loses its item. The AOL contact is offline
    // too, but its service is not gone through and its item stays.
    EXPECT_EQ(TopLevel(), QStringList{"Aol"});
    EXPECT_EQ(settings.OnlineOnly(), true);
    // The contact that kept its item is updated, not shown twice, when it comes online.
    SetStatus(kAol, "a", kStatusOnline);
    EXPECT_EQ(TopLevel(), QStringList{"Aol"});
}

TEST_F(ContactListTest, WithGroupsRebuildsTheTreeInArrivalOrder) {
    Add({.service = kMsn, .id = "m1", .name = "M1", .group = "Work", .ref = "w", .status = 1});
    Add({.service = kIcq, .id = "i1", .name = "I1", .status = 1});
    Add({.service = kMsn, .id = "m2", .name = "M2", .group = "Home", .ref = "h"});
    Add({.service = kMsn, .id = "m3", .name = "M3", .group = "Work", .ref = "w"});
    EXPECT_EQ(TopLevel(), (QStringList{"M1", "I1", "M2", "M3"}));

    view.SetWithGroups(true);
    EXPECT_EQ(settings.WithGroups(), true);
    // Every group node first, then the contacts outside groups.
    EXPECT_EQ(TopLevel(), (QStringList{"Work", "Home", "I1"}));
    EXPECT_EQ(ParentOf(kMsn, "m3"), QStringLiteral("Work"));
    // M1 and M3 share the key "w", so they meet under one node although M2 and I1 came between
    // them.
    EXPECT_EQ(view.GroupNodeOf(kMsn, "w")->childCount(), 2);
    // Only a group with a contact online opens.
    EXPECT_TRUE(view.ShowsOpenImage(kMsn, "w"));
    EXPECT_FALSE(view.ShowsOpenImage(kMsn, "h"));

    view.SetWithGroups(false);
    // This is not the order of arrival, M1, I1, M2, M3: the ICQ contact now comes first, while the
    // MSN contacts keep their order among themselves.
    EXPECT_EQ(TopLevel(), (QStringList{"I1", "M1", "M2", "M3"}));
    EXPECT_EQ(view.GroupNodeOf(kMsn, "w"), nullptr);
}

TEST_F(ContactListTest, ItemsShowTheStatusIconOfTheirContact) {
    ContactRecord blocked = MakeContact({.service = kMsn, .id = "b@x", .status = 1});
    // A blocked contact has icons of its own, and they still follow its status: 271 while online,
    // 270 once offline.
    blocked.blocked = 1;
    view.AddContact(blocked);
    Add({.service = kYahoo, .id = "hid", .status = kStatusInvisible});
    Add({.service = kGoogleTalk, .id = "g@x", .status = kStatusBusy});
    const auto icon_is = [this](int32_t service, const char* id, int number) {
        return ImageOf(Item(service, id)->icon(0)) == ImageOf(platform::ProgramIcon(number));
    };
    EXPECT_TRUE(icon_is(kMsn, "b@x", 271));
    EXPECT_TRUE(icon_is(kYahoo, "hid", 236));
    EXPECT_TRUE(icon_is(kGoogleTalk, "g@x", 274));
    SetStatus(kMsn, "b@x", kStatusOffline);
    EXPECT_TRUE(icon_is(kMsn, "b@x", 270));
}

TEST_F(ContactListTest, SelectionFindsItsContactAndReturnOpensAChat) {
    view.SetWithGroups(true);
    Add({.service = kIcq, .id = "same", .name = "Icq one", .status = 1});
    Add({.service = kJabber, .id = "jo@x", .name = "Jo", .group = "G", .ref = "G", .status = 1});
    Add({.service = kJabber, .id = "same", .name = "Jabber one"});
    // Two services have a contact with this id. Looking up by id alone gives the one that was
    // added first, here the ICQ contact.
    EXPECT_EQ(view.FindContact("same")->protocol, kIcq);

    view.Tree()->setCurrentItem(const_cast<QTreeWidgetItem*>(view.GroupNodeOf(kJabber, "G")));
    // A group node is a valid selection but no contact, so Return on it must not ask the host for
    // a chat.
    EXPECT_EQ(view.SelectedContact(), nullptr);
    QTest::keyClick(view.Tree(), Qt::Key_Return);
    EXPECT_TRUE(host.opened.empty());

    Select(kJabber, "jo@x");
    ASSERT_NE(view.SelectedContact(), nullptr);
    EXPECT_EQ(view.SelectedContact()->id.ToStd(), "jo@x");
    QTest::keyClick(view.Tree(), Qt::Key_Return);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].id.ToStd(), "jo@x");
}

// One selected contact and whether its status text should pop up. The text is compared only where
// a pop-up is expected.
struct PopupCase {
    int32_t service;
    int32_t status;
    const char16_t* text;
    bool popup;
};

TEST_F(ContactListTest, StatusPopupAppearsTwoSecondsAfterTheSelectionForTheRightContacts) {
    // The pop-up's place is compared with a row of the tree in screen coordinates, so the window
    // has to be shown.
    window.show();
    const PopupCase cases[] = {
        {kIcq, kStatusAway, u"at lunch", false},  // ICQ never
        {kJabber, kStatusOnline, u"", false},     // nothing to show
        {kJabber, kStatusOnline, u"reading", true},
        {kAol, kStatusOnline, u"here", false},  // AOL only while away
        {kAol, kStatusAway, u"back soon", true},
        {kMsn, kStatusOffline, u"stale text", false},  // offline
        {kYahoo, kStatusBusy, u"busy busy", true},
    };
    int n = 0;
    for (const PopupCase& c : cases) {
        // Services repeat among the cases, so each contact gets its own id, "c0", "c1" and so on.
        // With a repeated service and id the list would keep the first report and ignore the new
        // status.
        const std::string id = "c" + std::to_string(n++);
        ContactRecord contact =
            MakeContact({.service = c.service, .id = id.c_str(), .name = "X", .status = c.status});
        contact.status_text = StrView16::FromCString(c.text);
        view.AddContact(contact);
        Select(c.service, id.c_str());
        EXPECT_FALSE(view.Popup().IsShown());
        // This tick comes 100 ms too early and must show nothing. With the delay of two seconds
        // the ticks come 1900 ms and then 3901 ms after the selection.
        clock.Advance(ContactListView::kPopupDelayMs - 100);
        timers.Tick();
        EXPECT_FALSE(view.Popup().IsShown()) << id;
        PassPopupDelay();
        EXPECT_EQ(view.Popup().IsShown(), c.popup) << id;
        if (c.popup) {
            EXPECT_EQ(view.Popup().Text(), QString::fromUtf16(c.text));
            // The whole text fits inside the frame: a framed label indents by default.
            const auto* label = qobject_cast<const QLabel*>(view.Popup().Window());
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->indent(), 0);
            // The margin lies inside the contents rectangle on both sides, so it is taken off
            // twice before the width is compared with that of the text.
            EXPECT_GE(label->contentsRect().width() - 2 * label->margin(),
                      QFontMetrics(label->font()).horizontalAdvance(label->text()));
            const QPoint item_bottom = view.Tree()->viewport()->mapToGlobal(
                view.Tree()->visualItemRect(Item(c.service, id.c_str())).bottomLeft());
            // The bottom of a QRect is its last pixel row, so 1 leads to the first row below the
            // item and 10 is the gap. For an item ending at 119 the pop-up starts at 130.
            EXPECT_EQ(view.Popup().Window()->y(), item_bottom.y() + 1 + 10);
            // The pop-up must not take the keyboard away from the list.
            EXPECT_FALSE(view.Popup().Window()->isActiveWindow());
        }
        // Two seconds later it goes again, and the timer stops.
        PassPopupDelay();
        EXPECT_FALSE(view.Popup().IsShown());
        // One more delay shows that the pop-up does not come back for the same selection. No timer
        // may be left running when the next case starts.
        PassPopupDelay();
        EXPECT_FALSE(view.Popup().IsShown());
        EXPECT_FALSE(timers.AnyRunning());
    }
}

TEST_F(ContactListTest, NewSelectionTakesThePopupAwayAndStartsTheDelayAgain) {
    window.show();
    ContactRecord jo = MakeContact({.id = "jo", .name = "Jo", .status = 1});
    jo.status_text = u"one";
    view.AddContact(jo);
    ContactRecord al = MakeContact({.id = "al", .name = "Al", .status = 1});
    al.status_text = u"two";
    view.AddContact(al);
    Select(5, "jo");
    PassPopupDelay();
    ASSERT_TRUE(view.Popup().IsShown());
    Select(5, "al");
    // The old pop-up goes at the change of selection itself, before any time passes, so it cannot
    // be taken for the new contact's status.
    EXPECT_FALSE(view.Popup().IsShown());
    PassPopupDelay();
    EXPECT_EQ(view.Popup().Text(), QStringLiteral("two"));
}

TEST(FitWithEllipsis, CutsTheTextUntilItFitsWithItsDots) {
    // Text widths depend on the font of the machine, so the room is measured with the same metrics
    // instead of being a fixed number.
    const QFontMetrics metrics{QFont()};
    const QString text = QStringLiteral("a rather long status text");
    // A text exactly as wide as the room fits and is left uncut.
    EXPECT_EQ(FitWithEllipsis(text, metrics, metrics.horizontalAdvance(text)), text);
    const int room = metrics.horizontalAdvance(QStringLiteral("a rather...")) + 1;
    const QString cut = FitWithEllipsis(text, metrics, room);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("...")));
    // Without its three dots the result must be an unchanged beginning of the text.
    EXPECT_TRUE(text.startsWith(cut.chopped(3)));
    EXPECT_LE(metrics.horizontalAdvance(cut), room);
    // With 40 pixels more, the result is wider than the old room: the cut uses the space it is
    // given and does not stop at the shortest text that fits.
    EXPECT_GT(metrics.horizontalAdvance(FitWithEllipsis(text, metrics, room + 40)), room);
    // Not even the dots fit into one pixel, but they are returned all the same, so the result can
    // be wider than the room.
    EXPECT_EQ(FitWithEllipsis(text, metrics, 1), QStringLiteral("..."));
}

}  // namespace
}  // namespace quillo::ui
