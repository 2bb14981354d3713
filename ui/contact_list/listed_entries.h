// What the contact list keeps per service: every reported contact (a full copy, with its tree
// item while it is shown) and every group (the record that last brought it, with its node while
// groups are shown), both in arrival order and found by id or key. A tree item points back at
// its entry, so the selection leads straight to its contact.
#pragma once

#include <QTreeWidgetItem>

#include "core/model/contact_record.h"
#include "ui/contact_list/ordered_text_map.h"

namespace quillo::ui {

class ContactItem;
class GroupItem;

struct ListedContact {
    ContactRecord record;
    ContactItem* item = nullptr;  // owned by the tree
};

struct ListedGroup {
    ContactRecord record;       // its group name and key are what counts
    GroupItem* item = nullptr;  // owned by the tree
    bool shows_open_image = false;
};

struct ServiceEntries {
    OrderedTextMap<ListedContact> contacts;  // by contact id
    OrderedTextMap<ListedGroup> groups;      // by group key (the record's ref)
};

class ContactItem final : public QTreeWidgetItem {
  public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;
    explicit ContactItem(ListedContact& entry) : QTreeWidgetItem(kType), entry_(entry) {}
    ListedContact& Entry() const { return entry_; }

  private:
    ListedContact& entry_;
};

class GroupItem final : public QTreeWidgetItem {
  public:
    static constexpr int kType = QTreeWidgetItem::UserType + 2;
    explicit GroupItem(ListedGroup& entry) : QTreeWidgetItem(kType), entry_(entry) {}
    ListedGroup& Entry() const { return entry_; }

  private:
    ListedGroup& entry_;
};

inline ContactItem* AsContactItem(QTreeWidgetItem* item) {
    return item != nullptr && item->type() == ContactItem::kType ? static_cast<ContactItem*>(item)
                                                                 : nullptr;
}
inline GroupItem* AsGroupItem(QTreeWidgetItem* item) {
    return item != nullptr && item->type() == GroupItem::kType ? static_cast<GroupItem*>(item)
                                                               : nullptr;
}

}  // namespace quillo::ui
