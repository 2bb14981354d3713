// The merged contact list of the main window: per service every reported contact and group,
// shown in a tree with an icon for each contact's service and status, optionally under group
// nodes ("WithGroups") and optionally without the offline contacts ("OnlineOnly"). It answers
// which contact is selected and which contacts are known, opens a chat on Return, and shows the
// selected contact's status text in a pop-up two seconds after the selection.
//
// Every update finds its entry through hash maps, and the option changes rebuild the tree in
// one pass with its drawing held back, so a list of thousands of contacts stays quick.
#pragma once

#include <QPoint>
#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/model/contact_record.h"
#include "core/model/protocol_id.h"
#include "core/session/settings_access.h"
#include "core/text/str.h"
#include "platform/timers.h"
#include "ui/contact_list/contact_tree.h"
#include "ui/contact_list/list_images.h"
#include "ui/contact_list/listed_entries.h"
#include "ui/contact_list/status_popup.h"
#include "ui/panes/contact_list_pane.h"

namespace quillo::ui {

// What the list needs from the rest of the program.
class ContactListHost {
  public:
    virtual ~ContactListHost() = default;
    virtual bool IsConnected(int32_t service) const = 0;
    // Return or a double-click on a contact with an id.
    virtual void OpenChat(const ContactRecord& contact) = 0;
    // The selected contact's menu at a screen position (a right-click).
    virtual void ShowContactMenu(const ContactRecord& /*contact*/, QPoint /*global_position*/) {}
    // Delete and F2 on a contact: the main window's command for the selected contact.
    virtual void RunCommand(uint32_t /*command*/) {}
    // Whether the chat with that id has unread messages: its contacts, on every service, are
    // shown in bold (the chats are one per id).
    virtual bool HasUnread(StrView8 /*id*/) const { return false; }
};

class ContactListView final : public ContactListPane {
  public:
    static constexpr int64_t kPopupDelayMs = 2000;

    // The options start as the settings hold them; the main window applies them again.
    ContactListView(ContactListHost& host, SettingsAccess& settings, platform::Timers& timers);
    // The same with a host of its own.
    ContactListView(std::unique_ptr<ContactListHost> host, SettingsAccess& settings,
                    platform::Timers& timers);
    ~ContactListView() override;
    ContactListView(const ContactListView&) = delete;
    ContactListView& operator=(const ContactListView&) = delete;

    // ContactListPane
    bool Create(QWidget& parent) override;
    QWidget* Widget() const override { return tree_.data(); }
    void AddContact(const ContactRecord& contact) override;
    void RemoveContact(const ContactRecord& contact) override;
    void UpdateContactStatus(const ContactRecord& contact) override;
    void RenameContact(const ContactRecord& contact) override;
    void UpdateStatusText(const ContactRecord& contact) override;
    void ClearService(int32_t service) override;
    void RefreshList() override;
    void SetOnlineOnly(bool on) override;
    void SetWithGroups(bool on) override;
    const ContactRecord* SelectedContact() const override;
    const ContactRecord* FindContact(StrView8 id) const override;
    bool IsKnown(const ContactRecord& contact) const override;
    std::vector<ContactGroup> Groups(int32_t service) const override;
    void UnreadChanged(StrView8 id) override;

    bool OnlineOnly() const { return online_only_; }
    bool WithGroups() const { return with_groups_; }
    // Null before Create.
    ContactTree* Tree() const { return tree_.data(); }
    const StatusPopup& Popup() const { return popup_; }
    // The contact's item while it is shown, else null.
    const QTreeWidgetItem* ItemOf(int32_t service, StrView8 id) const;
    // The group node of a key while groups are shown, else null.
    const QTreeWidgetItem* GroupNodeOf(int32_t service, StrView8 key) const;
    // Whether a group node shows its open image.
    bool ShowsOpenImage(int32_t service, StrView8 key) const;

  private:
    class Batch;

    ServiceEntries* EntriesOf(int32_t service);
    const ServiceEntries* EntriesOf(int32_t service) const;

    ContactItem* InsertContactItem(ListedContact& entry, GroupItem* parent);
    void DeleteContactItem(ListedContact& entry);
    GroupItem* InsertGroupNode(ListedGroup& group);
    // The node a shown contact goes under: its group's node when groups are shown and it has a
    // key; null for the top level. found is false when the group should have a node and has none.
    GroupItem* ParentFor(ServiceEntries& entries, const ContactRecord& contact, bool& found);
    void OpenGroup(GroupItem& node);
    void SetGroupImage(ListedGroup& group, bool open);
    void SelectFirstItem();

    void OnReturn();
    void OnContextMenu(QPoint global_position);
    void ApplyUnreadFont(ContactItem& item) const;
    void OnSelectionChanged();
    void OnExpansionChanged(QTreeWidgetItem& item, bool expanded);
    void OnPopupTimer();
    void ShowPopupFor(const ContactItem& item);

    std::unique_ptr<ContactListHost> own_host_;
    ContactListHost& host_;
    SettingsAccess& settings_;
    std::array<ServiceEntries, kServiceCount> services_;
    bool with_groups_ = false;
    bool online_only_ = false;
    // The layout the list was made in: the compact one shows status texts in the pop-up, the
    // desktop one under the names.
    bool compact_ = false;
    QPointer<ContactTree> tree_;  // owned by the main window once created
    ListImages images_;
    int batch_depth_ = 0;
    StatusPopup popup_;
    bool popup_phase_ = false;
    platform::IntervalTimer popup_timer_;
};

}  // namespace quillo::ui
