// What the dialogs reach outside themselves, as small interfaces: the messages they show, what
// the contact list knows, the list options, the session manager's contact commands and the
// custom statuses. The main window's side implements them (ui/dialogs/context_dialog_host.h);
// tests put fakes in their place.
#pragma once

#include <cstdint>
#include <vector>

#include "core/model/contact_record.h"
#include "core/text/str.h"
#include "platform/qt/message_box.h"
#include "storage/custom_status.h"
#include "ui/panes/contact_list_pane.h"

class QWidget;

namespace quillo {
class SettingsStore;
namespace lang {
class ResourceLibrary;
}
}  // namespace quillo

namespace quillo::ui {

// A message box with caption string 40122.
class DialogMessages {
  public:
    virtual void Show(uint32_t string_id, platform::MessageIcon icon) = 0;

  protected:
    ~DialogMessages() = default;
};

class ContactDirectory {
  public:
    virtual bool IsConnected(int32_t service) const = 0;
    // The service's groups in the contact list's order.
    virtual std::vector<ContactGroup> Groups(int32_t service) const = 0;
    // Whether the contact's service already holds its id.
    virtual bool IsKnown(const ContactRecord& contact) const = 0;

  protected:
    ~ContactDirectory() = default;
};

// The contact list's options; each saves itself to the settings and rebuilds the list.
class ListOptions {
  public:
    virtual void SetOnlineOnly(bool on) = 0;
    virtual void SetWithGroups(bool on) = 0;

  protected:
    ~ListOptions() = default;
};

// The session manager's commands the dialogs end in.
class ContactCommands {
  public:
    virtual void AddContact(const ContactRecord& contact) = 0;
    virtual void RenameContact(const ContactRecord& contact) = 0;
    // contact.code is the answer: 13 grant, 14 refusal.
    virtual void AnswerAuthorisation(const ContactRecord& contact) = 0;
    // Event ContactAlreadyListed: the contact is already in the list (message string 40153).
    virtual void ReportAlreadyListed(const ContactRecord& contact) = 0;

  protected:
    ~ContactCommands() = default;
};

// The custom statuses of one program run with their status menu items. Adding and removing
// change the store and the menu together; Save tells the user when the file was not written.
class CustomStatusEditing {
  public:
    virtual int32_t Count(int32_t service) const = 0;
    // Entry index of the service's list; null when out of range.
    virtual CustomStatus* Entry(int32_t service, int32_t index) = 0;
    // Null for a service without custom statuses.
    virtual CustomStatus* Add(int32_t service, int32_t kind, StrView16 text, int32_t item_id) = 0;
    virtual bool Remove(int32_t service, int32_t item_id) = 0;
    virtual bool Save() = 0;

  protected:
    ~CustomStatusEditing() = default;
};

// Everything the dialog launcher needs.
class DialogHost : public DialogMessages,
                   public ContactDirectory,
                   public ListOptions,
                   public ContactCommands {
  public:
    virtual ~DialogHost() = default;
    virtual const lang::ResourceLibrary& Library() const = 0;
    virtual SettingsStore& Settings() = 0;
    // Null while the main window has not loaded them.
    virtual CustomStatusEditing* CustomStatuses() = 0;
    // The window the dialogs cover (the main window); null when there is none.
    virtual QWidget* Anchor() = 0;
};

}  // namespace quillo::ui
