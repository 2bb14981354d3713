/*
 * Keeps a record of the reported contacts and groups per service, apart from the tree items that
 * show them: an entry with a null item is known but hidden. Reports change the record first and
 * then create, update or delete the item, so the options can hide, show or regroup contacts
 * without a new report. Create has to come before AddContact, which ignores reports while there is
 * no tree. Tree events come back through handlers that open chats, show menus, keep the group
 * images in step and time the pop-up.
 */
#include "ui/contact_list/contact_list_view.h"

#include <QWidget>
#include <algorithm>
#include <vector>

#include "lang/resource_ids.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/window_layout.h"
#include "storage/settings_keys.h"
#include "ui/common/status_icons.h"
#include "ui/common/ui_text.h"
#include "ui/contact_list/contact_item_delegate.h"

namespace quillo::ui {

namespace {

// A group without a name is shown by its key, so its node never has an empty text as long as the
// key is set.
QString GroupNodeText(const ContactRecord& record) {
    return FromUtf8(record.group.IsEmpty() ? StrView8(record.ref) : StrView8(record.group));
}

// Whose status text the pop-up shows: AOL contacts only while away, ICQ contacts never.
bool WantsStatusPopup(const ContactRecord& contact) {
    switch (contact.protocol) {
        case kAol:
            return contact.status == kStatusAway;
        case kMsn:
        case kYahoo:
        case kJabber:
        case kGoogleTalk:
            return contact.status != kStatusOffline;
        default:
            return false;
    }
}

constexpr int kPopupGap = 10;  // pixels between the item and the pop-up

}  // namespace

// Holds the tree's drawing back while many items change, and selects the first item once at
// the end instead of after every insertion.
class ContactListView::Batch {
  public:
    explicit Batch(ContactListView& view) : view_(view) {
        // The depth lets batches nest: drawing stops when it goes from 0 to 1, and an inner batch
        // going from 1 to 2 changes nothing.
        if (view_.batch_depth_++ == 0 && view_.tree_) view_.tree_->setUpdatesEnabled(false);
    }
    ~Batch() {
        if (--view_.batch_depth_ != 0 || !view_.tree_) return;
        // Selecting comes before drawing is switched on again, so the tree is painted once with
        // its final selection.
        view_.SelectFirstItem();
        view_.tree_->setUpdatesEnabled(true);
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

  private:
    ContactListView& view_;
};

ContactListView::ContactListView(ContactListHost& host, SettingsAccess& settings,
                                 platform::Timers& timers)
    : host_(host),
      settings_(settings),
      with_groups_(settings.GetInt(settings_key::kWithGroups) != 0),
      online_only_(settings.GetInt(settings_key::kOnlineOnly) != 0),
      popup_timer_(timers, [this] { OnPopupTimer(); }) {}

ContactListView::ContactListView(std::unique_ptr<ContactListHost> host, SettingsAccess& settings,
                                 platform::Timers& timers)
    : ContactListView(*host, settings, timers) {
    // The delegated constructor has already bound host_ to the object itself, and moving the
    // pointer does not move that object, so the reference stays valid.
    own_host_ = std::move(host);
}

ContactListView::~ContactListView() {
    popup_.Hide();
    // The handlers are removed before the tree is deleted, because deleting items can change the
    // selection and would call back into a view that is being destroyed. If the parent window has
    // already deleted the tree, the QPointer is null and the delete does nothing.
    if (tree_) tree_->SetHandlers({});
    delete tree_.data();
}

bool ContactListView::Create(QWidget& parent) {
    // A second call keeps the existing tree and still reports success.
    if (tree_) return true;
    tree_ = new ContactTree(&parent);
    tree_->SetHandlers({
        .return_pressed = [this] { OnReturn(); },
        .selection_changed = [this] { OnSelectionChanged(); },
        .expansion_changed = [this](QTreeWidgetItem& item,
                                    bool expanded) { OnExpansionChanged(item, expanded); },
        .context_menu = [this](QPoint position) { OnContextMenu(position); },
        .delete_pressed = [this] { host_.RunCommand(res::kCmdRemoveAsk); },
        .rename_pressed = [this] { host_.RunCommand(res::kCmdRenameContact); },
    });
    // The layout is read once here, so a layout chosen later does not alter how this list shows
    // status texts.
    compact_ = platform::IsCompactLayout();
    tree_->ShowStatusTexts(!compact_);
    return true;
}

ServiceEntries* ContactListView::EntriesOf(int32_t service) {
    // The array starts at kFirstService, so that service has index 0 and the next one index 1. An
    // invalid service gives null, which the callers taking reports treat as nothing to do.
    return IsValidService(service) ? &services_[static_cast<size_t>(service - kFirstService)]
                                   : nullptr;
}

const ServiceEntries* ContactListView::EntriesOf(int32_t service) const {
    return IsValidService(service) ? &services_[static_cast<size_t>(service - kFirstService)]
                                   : nullptr;
}

void ContactListView::AddContact(const ContactRecord& reported) {
    ServiceEntries* entries = EntriesOf(reported.protocol);
    if (entries == nullptr || !tree_) return;
    // A contact reported again keeps the data of its first report.
    if (entries->contacts.Contains(reported.id)) return;
    ContactRecord contact = reported;
    if (contact.group.Equals("~")) contact.group = "common";

    // Groups are recorded even while they are not shown, so that Groups can list them and
    // SetWithGroups can build their nodes later. A contact without a key belongs to no group and
    // goes to the top level.
    if (!contact.ref.IsEmpty()) {
        ListedGroup* group = entries->groups.Find(contact.ref);
        if (group == nullptr) group = &entries->groups.Put(contact.ref, ListedGroup{contact});
        // The latest report supplies the group's name. A node that already exists keeps its text;
        // the new name appears when the node is built again.
        group->record = contact;
        if (group->item == nullptr && with_groups_) InsertGroupNode(*group);
    }
    ListedContact& entry = entries->contacts.Put(contact.id, ListedContact{contact});
    // With online-only on, an offline contact is stored but gets no item. It can still be found by
    // id, and UpdateContactStatus adds the item when the contact comes online.
    if (!online_only_ || contact.status != kStatusOffline) {
        bool found = true;
        GroupItem* parent = ParentFor(*entries, contact, found);
        InsertContactItem(entry, parent);
    }
}

void ContactListView::UpdateContactStatus(const ContactRecord& contact) {
    ServiceEntries* entries = EntriesOf(contact.protocol);
    if (entries == nullptr) return;
    ListedContact* entry = entries->contacts.Find(contact.id);
    if (entry == nullptr) return;
    // Taken before the record is overwritten, because the check for a contact coming back needs
    // the status it had until now.
    const int32_t old_status = entry->record.status;
    entry->record.status = contact.status;
    entry->record.status_text = contact.status_text;

    if (online_only_ && contact.status == kStatusOffline) {
        if (entry->item != nullptr) DeleteContactItem(*entry);
        return;
    }
    // A contact hidden while offline comes back. (One that kept its item because the option
    // was turned on while its service was not connected is only updated below.)
    if (online_only_ && old_status == kStatusOffline && entry->item == nullptr) {
        bool found = true;
        GroupItem* parent = ParentFor(*entries, entry->record, found);
        if (found) InsertContactItem(*entry, parent);
        return;
    }
    if (entry->item == nullptr) return;
    entry->item->setIcon(0, images_.StatusIcon(ContactStatusIcon(entry->record)));
    entry->item->setData(0, kStatusTextRole, platform::ToQString(entry->record.status_text));
    if (contact.status != kStatusOffline) {
        // A group the user has closed opens again when a contact in it reports a status other than
        // offline.
        if (GroupItem* parent = AsGroupItem(entry->item->parent())) OpenGroup(*parent);
    }
}

void ContactListView::RenameContact(const ContactRecord& contact) {
    ServiceEntries* entries = EntriesOf(contact.protocol);
    if (entries == nullptr) return;
    ListedContact* entry = entries->contacts.Find(contact.id);
    if (entry == nullptr) return;
    // The event carries the new name; the rest of the stored record stays as reported.
    entry->record.name = contact.name;
    // An empty new name makes the item show the contact's id.
    if (entry->item != nullptr) entry->item->setText(0, DisplayName(entry->record));
}

// Forgets the contact but leaves its group, even when that was the last contact in it: the node
// stays and Groups goes on listing it until ClearService.
void ContactListView::RemoveContact(const ContactRecord& contact) {
    ServiceEntries* entries = EntriesOf(contact.protocol);
    if (entries == nullptr) return;
    ListedContact* entry = entries->contacts.Find(contact.id);
    if (entry == nullptr) return;
    if (entry->item != nullptr) DeleteContactItem(*entry);
    entries->contacts.Erase(contact.id);
}

void ContactListView::UpdateStatusText(const ContactRecord& contact) {
    ServiceEntries* entries = EntriesOf(contact.protocol);
    if (entries == nullptr) return;
    if (ListedContact* entry = entries->contacts.Find(contact.id)) {
        entry->record.status_text = contact.status_text;
    }
}

void ContactListView::ClearService(int32_t service) {
    ServiceEntries* entries = EntriesOf(service);
    if (entries == nullptr) return;
    Batch batch(*this);
    // Contact items go before group nodes. A QTreeWidgetItem deletes its children, so deleting a
    // node first would leave its contacts' entries with pointers to items already gone, and they
    // would be deleted twice.
    for (ListedContact& entry : entries->contacts) {
        delete std::exchange(entry.item, nullptr);
    }
    entries->contacts.Clear();
    for (ListedGroup& group : entries->groups) {
        delete std::exchange(group.item, nullptr);
    }
    entries->groups.Clear();
}

void ContactListView::RefreshList() {
    if (tree_) tree_->viewport()->update();
}

void ContactListView::SetWithGroups(bool on) {
    // The option is stored before the tree is checked, so a choice made before Create is kept too.
    settings_.SetInt(settings_key::kWithGroups, on ? 1 : 0);
    with_groups_ = on;
    if (!tree_) return;
    Batch batch(*this);

    // Remembers which contacts had an item, so that the rebuild brings back exactly those: one
    // hidden by online-only stays hidden. The pointers hold because nothing is added to or erased
    // from the maps in this method.
    std::vector<ListedContact*> shown;
    for (ServiceEntries& entries : services_) {
        for (ListedContact& entry : entries.contacts) {
            if (entry.item != nullptr) shown.push_back(&entry);
            entry.item = nullptr;
        }
        for (ListedGroup& group : entries.groups) group.item = nullptr;
    }
    // This deletes the items, so the entries' pointers have to be null by now.
    tree_->clear();

    // The nodes have to exist before the contacts are put back, since ParentFor looks for them.
    if (on) {
        for (ServiceEntries& entries : services_) {
            for (ListedGroup& group : entries.groups) InsertGroupNode(group);
        }
    }
    for (ListedContact* entry : shown) {
        bool found = true;
        GroupItem* parent = ParentFor(*EntriesOf(entry->record.protocol), entry->record, found);
        if (!found) return;
        InsertContactItem(*entry, parent);
    }
}

void ContactListView::SetOnlineOnly(bool on) {
    settings_.SetInt(settings_key::kOnlineOnly, on ? 1 : 0);
    online_only_ = on;
    if (!tree_) return;
    Batch batch(*this);
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        // A service that is not connected is left as it is: turning the option on does not empty
        // its list of contacts, although they may all be offline.
        if (!host_.IsConnected(service)) continue;
        ServiceEntries& entries = *EntriesOf(service);
        for (ListedContact& entry : entries.contacts) {
            // Contacts with any other status are shown under both settings, so only offline ones
            // gain or lose an item.
            if (entry.record.status != kStatusOffline) continue;
            if (on && entry.item != nullptr) {
                DeleteContactItem(entry);
            } else if (!on && entry.item == nullptr) {
                bool found = true;
                GroupItem* parent = ParentFor(entries, entry.record, found);
                if (found) InsertContactItem(entry, parent);
            }
        }
    }
}

// The result points into the stored record, so it is good only until that contact is removed or
// its service cleared; callers that start something which may change the list copy it first. A
// selected group node gives null.
const ContactRecord* ContactListView::SelectedContact() const {
    if (!tree_) return nullptr;
    const ContactItem* item = AsContactItem(tree_->currentItem());
    return item != nullptr ? &item->Entry().record : nullptr;
}

const ContactRecord* ContactListView::FindContact(StrView8 id) const {
    // Services are searched in order, so an id known on two of them gives the contact of the
    // first.
    for (const ServiceEntries& entries : services_) {
        if (const ListedContact* entry = entries.contacts.Find(id)) return &entry->record;
    }
    return nullptr;
}

bool ContactListView::IsKnown(const ContactRecord& contact) const {
    const ServiceEntries* entries = EntriesOf(contact.protocol);
    return entries != nullptr && entries->contacts.Contains(contact.id);
}

std::vector<ContactGroup> ContactListView::Groups(int32_t service) const {
    std::vector<ContactGroup> groups;
    if (const ServiceEntries* entries = EntriesOf(service)) {
        for (const ListedGroup& group : entries->groups) {
            groups.push_back({GroupNodeText(group.record), group.record.ref});
        }
    }
    return groups;
}

const QTreeWidgetItem* ContactListView::ItemOf(int32_t service, StrView8 id) const {
    const ServiceEntries* entries = EntriesOf(service);
    const ListedContact* entry = entries != nullptr ? entries->contacts.Find(id) : nullptr;
    return entry != nullptr ? entry->item : nullptr;
}

const QTreeWidgetItem* ContactListView::GroupNodeOf(int32_t service, StrView8 key) const {
    const ServiceEntries* entries = EntriesOf(service);
    const ListedGroup* group = entries != nullptr ? entries->groups.Find(key) : nullptr;
    return group != nullptr ? group->item : nullptr;
}

bool ContactListView::ShowsOpenImage(int32_t service, StrView8 key) const {
    const ServiceEntries* entries = EntriesOf(service);
    const ListedGroup* group = entries != nullptr ? entries->groups.Find(key) : nullptr;
    return group != nullptr && group->shows_open_image;
}

GroupItem* ContactListView::ParentFor(ServiceEntries& entries, const ContactRecord& contact,
                                      bool& found) {
    found = true;
    if (!with_groups_ || contact.ref.IsEmpty()) return nullptr;
    const ListedGroup* group = entries.groups.Find(contact.ref);
    found = group != nullptr && group->item != nullptr;
    return found ? group->item : nullptr;
}

ContactItem* ContactListView::InsertContactItem(ListedContact& entry, GroupItem* parent) {
    auto* item = new ContactItem(entry);
    item->setText(0, DisplayName(entry.record));
    item->setIcon(0, images_.StatusIcon(ContactStatusIcon(entry.record)));
    item->setData(0, kStatusTextRole, platform::ToQString(entry.record.status_text));
    ApplyUnreadFont(*item);
    if (parent != nullptr) {
        parent->addChild(item);
    } else {
        tree_->addTopLevelItem(item);
    }
    entry.item = item;
    // Outside a batch, each insertion moves the selection back to the top of the tree.
    if (batch_depth_ == 0) SelectFirstItem();
    if (entry.record.status != kStatusOffline && parent != nullptr) OpenGroup(*parent);
    return item;
}

// The entry must have an item, as it is used without a check. The parent is fetched first because
// the item is gone afterwards, and the deletion takes the item out of its parent's children: a
// group with one contact then counts 0 and gets its closed image.
void ContactListView::DeleteContactItem(ListedContact& entry) {
    ContactItem* item = std::exchange(entry.item, nullptr);
    GroupItem* parent = AsGroupItem(item->parent());
    delete item;
    if (parent != nullptr && parent->childCount() == 0 && parent->Entry().shows_open_image) {
        SetGroupImage(parent->Entry(), false);
    }
}

GroupItem* ContactListView::InsertGroupNode(ListedGroup& group) {
    auto* item = new GroupItem(group);
    item->setText(0, GroupNodeText(group.record));
    // Set before SetGroupImage, which puts the icon on the node through this pointer and would
    // otherwise only store the flag.
    group.item = item;
    SetGroupImage(group, false);
    tree_->addTopLevelItem(item);
    if (batch_depth_ == 0) SelectFirstItem();
    return item;
}

void ContactListView::OpenGroup(GroupItem& node) {
    node.setExpanded(true);
    // Expanding normally sets the image through OnExpansionChanged. A node that was already
    // expanded reports no change, though, and may show the closed image since its last contact was
    // deleted, so it is set here.
    if (!node.Entry().shows_open_image) SetGroupImage(node.Entry(), true);
}

void ContactListView::SetGroupImage(ListedGroup& group, bool open) {
    group.shows_open_image = open;
    if (group.item == nullptr) return;
    // The open image follows the closed one in number: if a service's closed image were 4, its
    // open one would be 5.
    group.item->setIcon(
        0, images_.GroupImage(ClosedGroupImage(group.record.protocol) + (open ? 1 : 0)));
}

void ContactListView::SelectFirstItem() {
    // In an empty tree both sides are null and nothing happens. When the first item is already
    // current, the call is skipped as well.
    if (QTreeWidgetItem* first = tree_->topLevelItem(0); first != tree_->currentItem()) {
        tree_->setCurrentItem(first);
    }
}

void ContactListView::OnReturn() {
    const ContactRecord* selected = SelectedContact();
    if (selected == nullptr || selected->id.IsEmpty()) return;
    const ContactRecord contact = *selected;  // the chat may change the list meanwhile
    host_.OpenChat(contact);
}

void ContactListView::OnContextMenu(QPoint global_position) {
    const ContactRecord* selected = SelectedContact();
    if (selected == nullptr || selected->id.IsEmpty()) return;
    const ContactRecord contact = *selected;  // the menu's commands may change the list
    host_.ShowContactMenu(contact, global_position);
}

void ContactListView::UnreadChanged(StrView8 id) {
    for (ServiceEntries& entries : services_) {
        const ListedContact* entry = entries.contacts.Find(id);
        if (entry != nullptr && entry->item != nullptr) ApplyUnreadFont(*entry->item);
    }
}

void ContactListView::ApplyUnreadFont(ContactItem& item) const {
    // Starting from the item's own font changes the weight and keeps everything else.
    QFont font = item.font(0);
    font.setBold(host_.HasUnread(item.Entry().record.id));
    item.setFont(0, font);
}

void ContactListView::OnExpansionChanged(QTreeWidgetItem& item, bool expanded) {
    if (GroupItem* node = AsGroupItem(&item)) SetGroupImage(node->Entry(), expanded);
}

void ContactListView::OnSelectionChanged() {
    popup_.Hide();
    // The next tick belongs to the new selection and has to show, even if the previous pop-up was
    // still waiting to be hidden.
    popup_phase_ = false;
    // The desktop layout shows the status text under the name instead.
    if (compact_) popup_timer_.Arm(kPopupDelayMs);
}

// Runs twice for a selection. With the 2000 ms interval, the first tick shows the pop-up about 2
// seconds after the selection, and the second hides it at about 4 seconds and stops the timer. The
// phase advances even when there was nothing to show, so the timer stops in that case too.
void ContactListView::OnPopupTimer() {
    if (popup_phase_) {
        popup_.Hide();
        popup_phase_ = false;
        popup_timer_.Disarm();
        return;
    }
    const ContactItem* item = tree_ ? AsContactItem(tree_->currentItem()) : nullptr;
    if (item != nullptr) {
        const ContactRecord& contact = item->Entry().record;
        if (WantsStatusPopup(contact) && !contact.status_text.IsEmpty()) ShowPopupFor(*item);
    }
    // The next interval takes the pop-up away again and stops the timer.
    popup_phase_ = true;
}

void ContactListView::ShowPopupFor(const ContactItem& item) {
    const QRect text = tree_->TextRectOnScreen(item);
    if (text.isEmpty()) return;
    QWidget& window = *tree_->window();
    const QPoint client = window.mapToGlobal(QPoint(0, 0));
    // The pop-up goes below the item's text but not above the window's client area. Text at 200
    // with a height of 16 gives 200 + 16 + 10 = 226; if the client area began at 240, the result
    // would be 240.
    const int top = std::max(text.top() + text.height() + kPopupGap, client.y());
    const StrView16 status_text = item.Entry().record.status_text;
    popup_.Show(window, QString::fromUtf16(status_text.Data(), status_text.Length()),
                QPoint(text.left(), top), client.x() + window.width());
}

}  // namespace quillo::ui
