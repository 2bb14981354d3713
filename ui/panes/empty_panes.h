// Stand-ins for parts that are not there: each does nothing and knows nothing. The contact list
// stand-in shows an empty area.
#pragma once

#include "ui/panes/chat_pane.h"
#include "ui/panes/contact_list_pane.h"
#include "ui/panes/dialog_launcher.h"
#include "ui/panes/notifier.h"

namespace quillo::ui {

// Create is the one member with an effect: it makes a blank widget, which Widget returns from then
// on. The other calls drop their input, so a contact passed to AddContact is still unknown to
// IsKnown and FindContact.
class EmptyContactListPane : public ContactListPane {
  public:
    bool Create(QWidget& parent) override;
    QWidget* Widget() const override { return widget_; }
    void AddContact(const ContactRecord&) override {}
    void RemoveContact(const ContactRecord&) override {}
    void UpdateContactStatus(const ContactRecord&) override {}
    void RenameContact(const ContactRecord&) override {}
    void UpdateStatusText(const ContactRecord&) override {}
    void ClearService(int32_t) override {}
    void RefreshList() override {}
    void SetOnlineOnly(bool) override {}
    void SetWithGroups(bool) override {}
    const ContactRecord* SelectedContact() const override { return nullptr; }
    const ContactRecord* FindContact(StrView8) const override { return nullptr; }
    bool IsKnown(const ContactRecord&) const override { return false; }
    std::vector<ContactGroup> Groups(int32_t) const override { return {}; }

  private:
    // Null until Create has run; after that it is valid for as long as the parent given to Create
    // keeps the widget.
    QWidget* widget_ = nullptr;  // owned by its Qt parent
};

// Messages given to this pane are dropped without being stored, shown or announced to the
// Notifier.
class EmptyChatPane : public ChatPane {
  public:
    void ReceiveMessage(const MessageRecord&) override {}
    void OpenChat(const ContactRecord&) override {}
    void ShowChats() override {}
    void ContactStatusChanged(const ContactRecord&) override {}
    void ContactRenamed(const ContactRecord&) override {}
    void ServiceDisconnected(int32_t) override {}
    const ContactRecord* FindChatContact(StrView8) const override { return nullptr; }
    bool BringToFront() override { return false; }
};

// Calls return at once instead of running a modal dialog, so nothing is confirmed and nothing is
// sent to the session manager.
class EmptyDialogLauncher : public DialogLauncher {
  public:
    void About() override {}
    void AccountSettings(int32_t) override {}
    void AddContact(const ContactRecord*) override {}
    void RenameContact(const ContactRecord&) override {}
    void AuthorisationQuestion(const ContactRecord&) override {}
    void CustomStatuses(int32_t) override {}
    void Options() override {}
    bool BringOpenDialogToFront() override { return false; }
};

// Overrides the three pure virtual calls; MessageInBackground keeps the empty body of the base
// class, so its open callback is not run.
class EmptyNotifier : public Notifier {
  public:
    void NewMessage() override {}
    void UserOnline() override {}
    void SoundsDialog() override {}
};

}  // namespace quillo::ui
