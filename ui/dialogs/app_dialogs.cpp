/*
 * Opens the messenger's dialogs, each as a local object that lives for one modal run, and passes
 * accepted results to the host. While a dialog runs, its slot points at it, so a second request
 * made meanwhile finds the slot set and only raises the window. Authorisation questions use a list
 * instead of a slot, since several can be open at once. Results are read from the dialog after its
 * run, while the object still exists.
 */
#include "ui/dialogs/app_dialogs.h"

#include <algorithm>

#include "storage/settings_store.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/account_dialog.h"
#include "ui/dialogs/add_contact_dialog.h"
#include "ui/dialogs/authorisation_dialog.h"
#include "ui/dialogs/base_statuses.h"
#include "ui/dialogs/custom_status_editor.h"
#include "ui/dialogs/custom_statuses_dialog.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/dialogs/rename_dialog.h"

namespace quillo::ui {

AppDialogs::AppDialogs(DialogHost& host) : host_(host) {}

AppDialogs::AppDialogs(std::unique_ptr<DialogHost> host)
    : owned_host_(std::move(host)), host_(*owned_host_) {}

AppDialogs::~AppDialogs() = default;

template <class D>
bool AppDialogs::RunIn(D*& slot, D& dialog) {
    // The slot must be set before Run, which blocks until the dialog ends, and cleared before the
    // caller's local dialog is destroyed; otherwise Raise would use a dangling pointer.
    slot = &dialog;
    const ModalDialog::Outcome outcome = dialog.Run(host_.Anchor(), shown_hook_);
    slot = nullptr;
    return outcome == ModalDialog::Outcome::kAccepted;
}

bool AppDialogs::Raise(ModalDialog* open) {
    if (open == nullptr) return false;
    open->BringToFront();
    return true;
}

void AppDialogs::About() {
    if (Raise(about_)) return;
    AboutDialog dialog(host_.Library());
    RunIn(about_, dialog);
}

void AppDialogs::AccountSettings(int32_t service) {
    if (Raise(account_)) return;
    AccountDialog dialog(host_.Library(), host_.Settings(), host_, service);
    RunIn(account_, dialog);
}

void AppDialogs::AddContact(const ContactRecord* contact) {
    if (Raise(add_contact_)) return;
    AddContactDialog dialog(host_.Library(), host_, host_, host_.Settings(), contact);
    // The slot is already empty again here, so whatever the host does with the contact can open a
    // new add-contact dialog.
    if (!RunIn(add_contact_, dialog)) return;
    if (host_.IsKnown(dialog.Contact())) {
        host_.ReportAlreadyListed(dialog.Contact());
    } else {
        host_.AddContact(dialog.Contact());
    }
}

void AppDialogs::RenameContact(const ContactRecord& contact) {
    if (Raise(rename_)) return;
    RenameDialog dialog(host_.Library(), host_, contact);
    if (RunIn(rename_, dialog)) host_.RenameContact(dialog.Contact());
}

void AppDialogs::AuthorisationQuestion(const ContactRecord& contact) {
    AuthorisationDialog dialog(host_.Library(), contact);
    questions_.push_back(&dialog);
    const ModalDialog::Outcome outcome = dialog.Run(host_.Anchor(), shown_hook_);
    // Removed by address, so this doesn't rely on the question being the last in the list.
    questions_.erase(std::find(questions_.begin(), questions_.end(), &dialog));
    // A question that could not be shown was never answered.
    if (outcome == ModalDialog::Outcome::kFailed) return;
    // Runs a whole add-contact dialog before the answer goes out, so the answer waits until that
    // dialog is closed. If one was already open, it is only raised and keeps its own contents.
    if (dialog.AddToList()) AddContact(&dialog.Answer());
    host_.AnswerAuthorisation(dialog.Answer());
}

void AppDialogs::CustomStatuses(int32_t service) {
    if (Raise(custom_statuses_)) return;
    CustomStatusEditing* statuses = host_.CustomStatuses();
    // A service without base statuses, such as ICQ, has nothing to build a custom status on, so no
    // dialog opens.
    if (statuses == nullptr || BaseStatusesOf(service).empty()) return;
    // Lets the list dialog open the editor without knowing the host or the slots. It returns
    // nothing when the editor was cancelled or one is already open, so the caller must treat both
    // as no change.
    const auto run_editor = [this](int32_t for_service, int32_t kind,
                                   const QString& text) -> std::optional<CustomStatusChoice> {
        if (Raise(editor_)) return std::nullopt;
        CustomStatusEditor editor(host_.Library(), host_, for_service, kind, text);
        if (!RunIn(editor_, editor)) return std::nullopt;
        return editor.Choice();
    };
    CustomStatusesDialog dialog(host_.Library(), *statuses, service, run_editor);
    RunIn(custom_statuses_, dialog);
}

void AppDialogs::Options() {
    if (Raise(options_)) return;
    OptionsDialog dialog(host_.Library(), host_.Settings(), host_, host_);
    RunIn(options_, dialog);
}

bool AppDialogs::BringOpenDialogToFront() {
    // An array of base pointers, where closed dialogs are null and Raise skips them. back() on an
    // empty list would be undefined, hence the test for questions_.
    ModalDialog* const order[] = {
        account_,     options_, about_,           questions_.empty() ? nullptr : questions_.back(),
        add_contact_, rename_,  custom_statuses_, editor_,
    };
    for (ModalDialog* open : order) {
        if (Raise(open)) return true;
    }
    return false;
}

}  // namespace quillo::ui
