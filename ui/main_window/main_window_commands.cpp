/*
 * Carries out a command number by offering it to one group after another: dialogs, the status of
 * one service, the status of all services, the remaining single commands, and last the custom
 * status items. Status changes leave through requests_, while the contact commands take the
 * contact list's selection and hand it to the dialogs, the chats or the session manager. The
 * sink's prompt switch is state that outlives a command: the all-services commands turn it off,
 * and Run turns it on again before most commands.
 */
#include "ui/main_window/main_window_commands.h"

#include <QWidget>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "core/session_manager/session_manager.h"
#include "lang/resource_ids.h"
#include "platform/main_loop.h"
#include "storage/settings_store.h"
#include "ui/common/ui_messages.h"
#include "ui/common/ui_text.h"
#include "ui/main_window/status_commands.h"
#include "ui/panes/chat_pane.h"
#include "ui/panes/contact_list_pane.h"
#include "ui/panes/dialog_launcher.h"
#include "ui/panes/notifier.h"
#include "ui/status_menu/custom_status_items.h"

namespace quillo::ui {

namespace {

using platform::MessageIcon;

struct ServiceCommand {
    uint32_t command;
    int32_t service;
};

constexpr ServiceCommand kAccountCommands[] = {
    {res::kCmdAccountIcq, kIcq},       {res::kCmdAccountAol, kAol},
    {res::kCmdAccountMsn, kMsn},       {res::kCmdAccountYahoo, kYahoo},
    {res::kCmdAccountJabber, kJabber}, {res::kCmdAccountGoogle, kGoogleTalk},
};

// ICQ has no row here, so no command in this table opens the custom statuses dialog for it.
constexpr ServiceCommand kCustomStatusCommands[] = {
    {res::kCmdCustomMsn, kMsn},           {res::kCmdCustomAol, kAol},
    {res::kCmdCustomYahoo, kYahoo},       {res::kCmdCustomJabber, kJabber},
    {res::kCmdCustomGoogle, kGoogleTalk},
};

// The result 0 means the command is not in the table. RunDialogCommand relies on this, so no row
// may carry 0 as its service.
int32_t ServiceOf(std::span<const ServiceCommand> table, uint32_t command) {
    for (const ServiceCommand& c : table) {
        if (c.command == command) return c.service;
    }
    return 0;
}

// One service with both a login and a password is enough; a login without a password does not
// count. The accounts are loaded from the settings on each call, and the search ends at the first
// complete one.
bool HasCompleteAccount(const SettingsStore& settings) {
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        const AccountRecord account = settings.LoadAccount(service);
        if (!account.login.IsEmpty() && !account.password.IsEmpty()) return true;
    }
    return false;
}

}  // namespace

void MainWindowCommands::Run(uint32_t command) {
    // StopAllServices leaves the prompt off, so each later command except exit and about turns it
    // back on before it does anything else.
    if (command != res::kCmdExit && command != res::kCmdAbout)
        sink_.SetPromptOnIncompleteAccount(true);
    // The three lookups have to come before the switch: its default branch would otherwise pass
    // their commands to ChooseCustomStatus.
    if (RunDialogCommand(command)) return;
    if (const std::optional<StatusCommand> status = FindStatusCommand(command)) {
        requests_.Request(status->service, status->status);
        return;
    }
    // An empty span means this is no all-services command. All offline also gives an empty span
    // and is handled in the switch.
    if (!AllServicesRequests(command).empty()) {
        RequestAllServices(command);
        return;
    }
    switch (command) {
        case res::kCmdExit:
            if (exit_) exit_();
            return;
        case res::kCmdToggleTimers:
            ToggleTimers();
            return;
        case res::kCmdHistory:
            context_.OpenConversationHistory();
            return;
        case res::kCmdChats:
            if (!states_.AnyConnected()) {
                context_.Messages().Show(res::kStrNoServiceConnected, MessageIcon::kStop);
                return;
            }
            context_.Chats().ShowChats();
            return;
        case res::kCmdAllOffline:
            StopAllServices();
            return;
        case res::kCmdAddContact:
            if (NeedConnectedService()) context_.Dialogs().AddContact(nullptr);
            return;
        case res::kCmdRenameContact:
            RenameSelected();
            return;
        case res::kCmdRemoveContact:
            RemoveSelected();
            return;
        case res::kCmdRemoveAsk:
            RemoveSelectedAfterQuestion();
            return;
        case res::kCmdSendMessage:
            ChatWithSelected();
            return;
        case res::kCmdBlock:
        case res::kCmdUnblock:
        case res::kCmdAuthorise:
            ContactCommand(command);
            return;
        case res::kCmdShowHide:
            ShowOrHideWindow();
            return;
        default:
            // Custom status items have no case of their own. A number that no item carries ends
            // here too and changes nothing.
            ChooseCustomStatus(command);
            return;
    }
}

// True means the command belonged to a dialog and is finished, so Run stops; false lets Run try
// the next group. The tables are searched first, with 0 as the sign to go on.
bool MainWindowCommands::RunDialogCommand(uint32_t command) {
    DialogLauncher& dialogs = context_.Dialogs();
    if (const int32_t service = ServiceOf(kAccountCommands, command); service != 0) {
        dialogs.AccountSettings(service);
    } else if (const int32_t custom = ServiceOf(kCustomStatusCommands, command); custom != 0) {
        dialogs.CustomStatuses(custom);
    } else if (command == res::kCmdAbout) {
        dialogs.About();
    } else if (command == res::kCmdOptions) {
        dialogs.Options();
    } else if (command == res::kCmdSounds) {
        context_.Notifications().SoundsDialog();
    } else {
        return false;
    }
    return true;
}

void MainWindowCommands::RequestAllServices(uint32_t command) {
    // Without a complete account the user gets the message and the ICQ account dialog. The
    // requests below are made in either case.
    if (!HasCompleteAccount(context_.Settings())) {
        context_.Messages().Show(res::kStrNoCompleteAccount, MessageIcon::kStop);
        context_.Dialogs().AccountSettings(kIcq);
    }
    // Services without a complete account are skipped silently here.
    sink_.SetPromptOnIncompleteAccount(false);
    for (const StatusCommand& request : AllServicesRequests(command)) {
        requests_.Request(request.service, request.status);
    }
    // On again, so that a later request for a single service can prompt about its account.
    sink_.SetPromptOnIncompleteAccount(true);
}

// Asks each service in turn to go offline. The prompt stays off after the return, until Run gets a
// command other than exit or about.
void MainWindowCommands::StopAllServices() {
    sink_.SetPromptOnIncompleteAccount(false);
    for (int32_t service : AllServicesOrder()) requests_.Request(service, kStatusOffline);
}

void MainWindowCommands::ToggleTimers() {
    platform::Timers& timers = context_.Loop().timers();
    // The flag changes first and then selects the action: from false it becomes true and the
    // timers are suspended, and the next call makes it false and resumes them.
    timers_suspended_ = !timers_suspended_;
    if (timers_suspended_) {
        timers.SuspendAll();
    } else {
        timers.ResumeAll();
    }
}

// This both tests and tells the user, so callers simply return on false without a message of their
// own.
bool MainWindowCommands::NeedConnectedService() {
    if (states_.AnyConnected()) return true;
    context_.Messages().Show(res::kStrNoServiceConnected, MessageIcon::kStop);
    return false;
}

// The pointer comes from the contact list itself, so a caller whose next step can change the list
// copies the record first. A row with an empty id counts as no selection.
const ContactRecord* MainWindowCommands::SelectedContact() {
    const ContactRecord* contact = context_.ContactList().SelectedContact();
    return (contact != nullptr && !contact->id.IsEmpty()) ? contact : nullptr;
}

void MainWindowCommands::RenameSelected() {
    if (!NeedConnectedService()) return;
    const ContactRecord* contact = SelectedContact();
    if (contact == nullptr) return;
    // Tested after the selection, so the message appears only when a Yahoo or AOL contact is
    // really selected; with no selection the command ends silently.
    if (contact->protocol == kYahoo || contact->protocol == kAol) {
        context_.Messages().Show(res::kStrRenameNotOffered, MessageIcon::kExclamation);
        return;
    }
    context_.Dialogs().RenameContact(*contact);
}

void MainWindowCommands::RemoveSelected() {
    if (!NeedConnectedService()) return;
    // A copy: the removal may reach the list before the call returns.
    const ContactRecord* selected = SelectedContact();
    if (selected == nullptr) return;
    const ContactRecord contact(*selected);
    context_.Manager().RemoveContact(contact);
}

void MainWindowCommands::RemoveSelectedAfterQuestion() {
    if (!NeedConnectedService()) return;
    const ContactRecord* selected = SelectedContact();
    if (selected == nullptr) return;
    const ContactRecord contact(*selected);  // the question runs a nested loop
    const lang::ResourceLibrary& library = context_.Library();
    // The name stands between two library texts, so each language can place words on both sides of
    // it.
    const QString question = LibraryText(library, res::kStrRemoveQuestionBefore) +
                             DisplayName(contact) +
                             LibraryText(library, res::kStrRemoveQuestionAfter);
    // An answer other than yes leaves the contact in place.
    if (context_.Messages().Ask(question) != platform::MessageAnswer::kYes) return;
    context_.Manager().RemoveContact(contact);
}

// Unlike the other contact commands this one does not ask for a connected service, so a chat can
// be opened while all are offline.
void MainWindowCommands::ChatWithSelected() {
    const ContactRecord* selected = SelectedContact();
    if (selected == nullptr) return;
    const ContactRecord contact(*selected);
    context_.Chats().OpenChat(contact);
}

void MainWindowCommands::ContactCommand(uint32_t command) {
    if (!NeedConnectedService()) return;
    const ContactRecord* selected = SelectedContact();
    if (selected == nullptr) return;
    // Not const, because the authorisation branch writes its event code into this copy; the list's
    // own record keeps its code.
    ContactRecord contact(*selected);
    SessionManager& manager = context_.Manager();
    if (command == res::kCmdBlock) {
        manager.BlockContact(contact);
    } else if (command == res::kCmdUnblock) {
        // Run passes only block, unblock and authorise, so what remains here is authorise. A
        // fourth command would need its own branch.
        manager.UnblockContact(contact);
    } else {
        contact.code = ImEvent::AuthorisationGrant;
        manager.AnswerAuthorisation(contact);
    }
}

void MainWindowCommands::ShowOrHideWindow() {
    QWidget* window = context_.MainWindowWidget();
    if (window == nullptr) return;
    // Qt reports a minimised window as visible too, so without the second test the command would
    // hide it instead of restoring it.
    if (window->isVisible() && !window->isMinimized()) {
        window->hide();
        return;
    }
    window->showNormal();
    // Showing a window does not by itself put it above the others or give it the keyboard, hence
    // the two further calls.
    window->raise();
    window->activateWindow();
}

void MainWindowCommands::ChooseCustomStatus(uint32_t command) {
    CustomStatusItems* items = context_.CustomStatuses();
    if (items == nullptr) return;
    const CustomStatus* entry = items->FindByCommand(command);
    if (entry == nullptr) return;
    // A copy: the request may run a nested loop in which the entry is deleted.
    const CustomStatus chosen(*entry);
    // The text travels with the service and the kind, unlike the plain status commands, which
    // leave it empty.
    requests_.Request(chosen.service, chosen.kind, chosen.text);
}

}  // namespace quillo::ui
