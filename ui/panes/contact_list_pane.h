// The contact list as the main window and the event sink use it. The main window owns the pane
// (through UiParts) and gives it the client area above the status bar; the pane keeps the
// contacts per service and shows them.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/model/contact_record.h"
#include "core/text/str.h"

class QWidget;

namespace quillo::ui {

// One group of a service as the contact list keeps it (the add-contact dialog offers them).
struct ContactGroup {
    QString name;     // as shown: the group name, or the key when the name is empty
    StrBuf8<50> key;  // the contacts' `ref`
};

class ContactListPane {
  public:
    virtual ~ContactListPane() = default;

    // Makes the list's widget as a child of parent (the main window fills its client area with
    // it). False when the list could not be made; the pane has then told the user why, and the
    // window gives it no focus and loads no custom statuses.
    virtual bool Create(QWidget& parent) = 0;
    // The widget made by Create; null before, or when it failed. Owned by its Qt parent.
    virtual QWidget* Widget() const = 0;

    // Events of the session manager.
    virtual void AddContact(const ContactRecord& contact) = 0;           // 2
    virtual void RemoveContact(const ContactRecord& contact) = 0;        // 3
    virtual void UpdateContactStatus(const ContactRecord& contact) = 0;  // 5
    virtual void RenameContact(const ContactRecord& contact) = 0;        // 16
    virtual void UpdateStatusText(const ContactRecord& contact) = 0;     // 75, MSN contacts only
    // The service went offline: all its contacts and groups leave the list.
    virtual void ClearService(int32_t service) = 0;
    // After a connection loss that is not retried, before its message.
    virtual void RefreshList() = 0;

    // Options: each saves itself to the settings and rebuilds what is shown.
    virtual void SetOnlineOnly(bool on) = 0;
    virtual void SetWithGroups(bool on) = 0;

    // The contact whose item is selected; null for none or a group node.
    virtual const ContactRecord* SelectedContact() const = 0;
    // The first contact with that id, services 1 to 6 in order; null when none.
    virtual const ContactRecord* FindContact(StrView8 id) const = 0;
    // Whether the contact's service holds its id.
    virtual bool IsKnown(const ContactRecord& contact) const = 0;
    // The service's groups, in the list's order.
    virtual std::vector<ContactGroup> Groups(int32_t service) const = 0;
    // The unread messages of the chat with that id changed: its contacts are shown in bold or
    // not again, as the chats count them.
    virtual void UnreadChanged(StrView8 /*id*/) {}
};

}  // namespace quillo::ui
