/*
 * Routes each session event to the part of the window that presents it: message boxes, chats,
 * contact list, dialogs or connection states. OnEvent tries the handlers in a fixed order and
 * stops at the first that takes the record: fault records, a lost connection with a known cause,
 * the two message tables, the service notices, the switch over codes, and last the contact events.
 * The fault and notice memories fill up while a service fails and are cleared when it signs in.
 */
#include "ui/event_sink/window_event_sink.h"

#include "core/model/message_record.h"
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "lang/resource_ids.h"
#include "platform/qt/message_box.h"
#include "ui/common/ui_messages.h"
#include "ui/common/ui_text.h"
#include "ui/panes/chat_pane.h"
#include "ui/panes/contact_list_pane.h"
#include "ui/panes/dialog_launcher.h"
#include "ui/panes/notifier.h"

namespace quillo::ui {

namespace {

using platform::MessageIcon;

// The contact a record is about: the record itself, or a message's contact.
const ContactRecord* ContactOf(const Record& record) {
    // The returned pointer points into the record, so it is valid only as long as the record is.
    if (const ContactRecord* contact = record.As<ContactRecord>()) return contact;
    if (const MessageRecord* message = record.As<MessageRecord>()) return &message->contact;
    return nullptr;
}

struct ServiceMessage {
    ImEvent code;
    uint32_t before;  // text before the service name
    uint32_t after;   // text after it
};

// Events shown as a text, the service's name and another text. 9, 65..68 and 73 are shown under
// the codes the manager raises them again as (40, 69..72, 74).
constexpr ServiceMessage kServiceMessages[] = {
    {ImEvent::LoginRefused, res::kStrLoginRefusedBefore, res::kStrLoginRefusedAfter},
    {ImEvent::ConnectionLost, res::kStrConnectionLostBefore, res::kStrConnectionLostAfter},
    {ImEvent::ServiceFailed, res::kStrServiceFailedBefore, res::kStrServiceFailedAfter},
    {ImEvent::ServiceTroubleReported, res::kStrStatusOnline, res::kStrStatusBusy},
};

struct PlainMessage {
    ImEvent code;
    uint32_t text;
};

// A code listed here is finished in OnEvent before the switch, so it does not reach OnContactEvent
// even when its record holds a contact.
constexpr PlainMessage kPlainMessages[] = {
    {ImEvent::ContactAlreadyListed, res::kStrAlreadyInList},
    {ImEvent::ServerListError, res::kStrServerListError},
    {ImEvent::SignedInElsewhereReported, res::kStrSignedInElsewhere},
    {ImEvent::ServerBusyReported, res::kStrServerBusy},
    {ImEvent::TooManyLoginsReported, res::kStrTooManyLogins},
    {ImEvent::RequestRejectedReported, res::kStrRequestRejected},
};

}  // namespace

void WindowEventSink::OnEvent(const Record& record) {
    // Faults are told by the type of the record and not by its code, so this test comes before
    // every comparison of codes.
    if (const FaultRecord* fault = record.As<FaultRecord>()) return faults_.OnFault(*fault);
    const ImEvent code = record.code;
    if (code == ImEvent::ConnectionLost) {
        // The retries are used up: say what went wrong last, when the connection could tell.
        const QString why = faults_.RetriedFault(record.protocol);
        // With no remembered fault, control falls through to the ConnectionLost row of
        // kServiceMessages, which shows the same sentence without the extra line.
        if (!why.isEmpty()) {
            const lang::ResourceLibrary& library = context_.Library();
            context_.Messages().ShowText(LibraryText(library, res::kStrConnectionLostBefore) +
                                             ServiceNameText(record.protocol) +
                                             LibraryText(library, res::kStrConnectionLostAfter) +
                                             QLatin1Char('\n') + why,
                                         MessageIcon::kStop);
            return;
        }
    }
    for (const ServiceMessage& m : kServiceMessages) {
        if (m.code == code) return ShowAroundService(m.before, record.protocol, m.after);
    }
    for (const PlainMessage& m : kPlainMessages) {
        if (m.code == code) return context_.Messages().Show(m.text, MessageIcon::kStop);
    }
    // True also covers a notice that was held back as a repeat, so such a record ends here as
    // well.
    if (notices_.OnEvent(record)) return;
    switch (code) {
        case ImEvent::Message:
            // A message with empty text is dropped here and does not reach the chats.
            if (const MessageRecord* message = record.As<MessageRecord>();
                message != nullptr && !message->text.IsEmpty()) {
                context_.Chats().ReceiveMessage(*message);
            }
            return;
        case ImEvent::OwnMessageElsewhere:
            if (const MessageRecord* message = record.As<MessageRecord>())
                context_.Chats().ShowOwnMessage(*message);
            return;
        case ImEvent::SignedIn:
            // Both memories are cleared on sign-in. Otherwise a later loss could name a fault from
            // before this session, and a notice already shown once would stay silent.
            faults_.SignedIn(record.protocol);
            notices_.SignedIn(record.protocol);
            states_.Connected(record.protocol);
            return;
        case ImEvent::ServiceText:
            if (const MessageRecord* message = record.As<MessageRecord>()) {
                // Code 0 means that the record names no icon, and the information icon is used.
                // Other codes go through the platform's conversion.
                const MessageIcon icon = message->icon == 0
                                             ? MessageIcon::kInformation
                                             : platform::MessageIconFromCode(message->icon);
                // The text and icon are captured by value, so the posted call needs nothing from
                // the record, which is only borrowed for this call. It does use the sink itself,
                // which must still exist when it runs.
                later_.Post([this, text = FromUtf8(message->text), icon] {
                    context_.Messages().Present(text, icon);
                });
            }
            return;
        case ImEvent::AccountIncomplete:
            OnIncompleteAccount(record.protocol);
            return;
        case ImEvent::MissedMessages:
            ShowMissedMessages(record);
            return;
        case ImEvent::MessageUndelivered:
            ShowNotDelivered(record);
            return;
        case ImEvent::MessageNotSent:
            if (const MessageRecord* message = record.As<MessageRecord>())
                context_.Chats().MessageNotSent(*message);
            return;
        case ImEvent::MessageQueued:
            if (const MessageRecord* message = record.As<MessageRecord>())
                context_.Chats().MessageQueued(*message);
            return;
        case ImEvent::QueuedMessageSent:
            if (const MessageRecord* message = record.As<MessageRecord>())
                context_.Chats().QueuedMessageSent(*message);
            return;
        case ImEvent::Typing:
            if (const MessageRecord* message = record.As<MessageRecord>())
                context_.Chats().ContactTyping(*message);
            return;
        // The three outcomes share one call. The record is handed over whole and its code tells
        // them apart.
        case ImEvent::MessageDelivered:
        case ImEvent::MessageNotDelivered:
        case ImEvent::MessageUnconfirmed:
            if (const MessageRecord* message = record.As<MessageRecord>())
                context_.Chats().DeliveryReported(*message);
            return;
        case ImEvent::ChangeNotMade:
            // The contact may come as the record itself or inside a message. Without either,
            // nothing is shown.
            if (const ContactRecord* contact = ContactOf(record)) {
                context_.Messages().ShowText(
                    LibraryText(context_.Library(), res::kStrChangeNotMade) + FromUtf8(contact->id),
                    MessageIcon::kStop);
            }
            return;
        default:
            break;
    }
    // Only codes that nothing above has taken get this far. A record that is not a contact is
    // ignored without a message.
    if (const ContactRecord* contact = record.As<ContactRecord>()) OnContactEvent(*contact, code);
}

void WindowEventSink::OnContactEvent(const ContactRecord& contact, ImEvent code) {
    ContactListPane& list = context_.ContactList();
    switch (code) {
        case ImEvent::ContactAdded:
            list.AddContact(contact);
            break;
        case ImEvent::ContactRemoved:
            list.RemoveContact(contact);
            break;
        case ImEvent::ContactStatus:
            list.UpdateContactStatus(contact);
            context_.Chats().ContactStatusChanged(contact);
            // Runs for every status other than offline, so also for a change such as away to busy.
            // The earlier status is not compared here.
            if (contact.status != kStatusOffline) context_.Notifications().UserOnline();
            break;
        case ImEvent::AuthorisationRequest:
            // The lambda holds its own copy of the contact, because the reference belongs to the
            // caller's record.
            later_.Post([this, contact] { context_.Dialogs().AuthorisationQuestion(contact); });
            break;
        case ImEvent::ContactRenamed:
            list.RenameContact(contact);
            context_.Chats().ContactRenamed(contact);
            break;
        case ImEvent::StatusTextChanged:
            // The other services bring their status texts with the status event.
            if (contact.protocol == kMsn) list.UpdateStatusText(contact);
            break;
        default:
            break;
    }
}

void WindowEventSink::OnIncompleteAccount(int32_t service) {
    // With prompting off, both the message and the account dialog are left out.
    if (!prompt_on_incomplete_account_) return;
    ShowAroundService(res::kStrIncompleteAccountBefore, service, res::kStrIncompleteAccountAfter);
    // The message is requested first and the account dialog is posted after it, carrying just the
    // service number.
    later_.Post([this, service] { context_.Dialogs().AccountSettings(service); });
}

// The sentence is joined from two library texts around the name without adding blanks, so any
// spacing must be in the texts themselves.
void WindowEventSink::ShowAroundService(uint32_t before, int32_t service, uint32_t after) {
    const lang::ResourceLibrary& library = context_.Library();
    context_.Messages().ShowText(
        LibraryText(library, before) + ServiceNameText(service) + LibraryText(library, after),
        MessageIcon::kStop);
}

void WindowEventSink::ShowMissedMessages(const Record& record) {
    const ContactRecord* contact = ContactOf(record);
    // The sentence names the sender, so without a contact there is nothing to show.
    if (contact == nullptr) return;
    const lang::ResourceLibrary& library = context_.Library();
    context_.Messages().ShowText(
        ServiceNameText(record.protocol) + LibraryText(library, res::kStrMissedMessagesMiddle) +
            DisplayName(*contact) + LibraryText(library, res::kStrMissedMessagesAfter),
        MessageIcon::kStop);
}

void WindowEventSink::ShowNotDelivered(const Record& record) {
    const lang::ResourceLibrary& library = context_.Library();
    QString text = LibraryText(library, res::kStrMessageNotDelivered);
    const ContactRecord* contact = ContactOf(record);
    // The base text is shown even without a contact. The offline sentence is added only when the
    // record's own contact says offline; the contact list is not asked.
    if (contact != nullptr && contact->status == kStatusOffline) {
        text += QLatin1Char(' ') + LibraryText(library, res::kStrContactOffline);
    }
    context_.Messages().ShowText(text, MessageIcon::kStop);
}

// The fault and notice memories are left alone here, because they must last through failed
// reconnections: a repeated notice stays quiet, and the last fault can still be named when the
// connection is given up.
void WindowEventSink::OnServiceOffline(int32_t service) {
    context_.ContactList().ClearService(service);
    states_.Disconnected(service);
    context_.Chats().ServiceDisconnected(service);
}

void WindowEventSink::OnListRefresh() { context_.ContactList().RefreshList(); }

// First of the three connection states: connecting here, connected on the SignedIn event,
// disconnected in OnServiceOffline. Only the account's protocol is used.
void WindowEventSink::OnServiceStarting(const AccountRecord& account) {
    states_.Connecting(account.protocol);
}

}  // namespace quillo::ui
