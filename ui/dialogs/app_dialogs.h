// The messenger's dialogs as the main window and the event sink open them. Each call runs its
// dialog to the end (they are modal, so session events keep arriving meanwhile) and carries out
// what its confirmation does. Each dialog exists at most once: asking for one that is open
// brings it to the front instead. Authorisation questions stack, the latest on top.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/model/contact_record.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/modal_dialog.h"
#include "ui/panes/dialog_launcher.h"

namespace quillo::ui {

class AboutDialog;
class AccountDialog;
class AddContactDialog;
class AuthorisationDialog;
class CustomStatusEditor;
class CustomStatusesDialog;
class OptionsDialog;
class RenameDialog;

class AppDialogs final : public DialogLauncher {
  public:
    // The host outlives the dialogs.
    explicit AppDialogs(DialogHost& host);
    // The window program's dialogs, with a host they own.
    explicit AppDialogs(std::unique_ptr<DialogHost> host);
    ~AppDialogs() override;
    AppDialogs(const AppDialogs&) = delete;
    AppDialogs& operator=(const AppDialogs&) = delete;

    void About() override;
    void AccountSettings(int32_t service) override;
    // With a contact, the dialog starts with its service and id. An accepted contact that the
    // list already holds is reported (event ContactAlreadyListed); any other goes to the session
    // manager.
    void AddContact(const ContactRecord* contact) override;
    void RenameContact(const ContactRecord& contact) override;
    // The answer is sent however the question ends; a grant with "add to list" checked first
    // opens the add-contact dialog for the contact.
    void AuthorisationQuestion(const ContactRecord& contact) override;
    // MSN, AOL, Yahoo, Jabber or Google Talk.
    void CustomStatuses(int32_t service) override;
    void Options() override;

    // Raises the first open dialog of the order account settings, options, about, the latest
    // authorisation question, add contact, rename, custom statuses, custom status editor.
    // False when none is open.
    bool BringOpenDialogToFront() override;

    // Tests: runs with every dialog once it is shown, before it waits for the user.
    void SetShownHook(std::function<void(ModalDialog&)> hook) { shown_hook_ = std::move(hook); }

  private:
    // Runs dialog in its slot (set while it runs); true when it was accepted.
    template <class D>
    bool RunIn(D*& slot, D& dialog);
    // Raises the dialog in slot when one is open.
    static bool Raise(ModalDialog* open);

    std::unique_ptr<DialogHost> owned_host_;
    DialogHost& host_;
    std::function<void(ModalDialog&)> shown_hook_;
    AboutDialog* about_ = nullptr;
    AccountDialog* account_ = nullptr;
    AddContactDialog* add_contact_ = nullptr;
    RenameDialog* rename_ = nullptr;
    CustomStatusesDialog* custom_statuses_ = nullptr;
    CustomStatusEditor* editor_ = nullptr;
    OptionsDialog* options_ = nullptr;
    std::vector<AuthorisationDialog*> questions_;  // open questions, the latest last
};

}  // namespace quillo::ui
