/*
 * Keeps the chats: for each contact id a conversation of lines and a contact record, one window
 * that shows them, and the unread and typing states. Messages and notices are added as lines,
 * delivery events find an own line again by its local number or outbox key and change it, and the
 * window is then asked to draw. The maps are keyed by the id alone, so the service is compared
 * separately where it matters. A pointer to a line is good only until its conversation changes,
 * which is why lines are looked up again after calls to the host.
 */
#include "ui/chat/chat_manager.h"

#include <algorithm>

#include "core/conversation/awaiting_receipts.h"
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "lang/resource_ids.h"
#include "ui/chat/chat_window.h"
#include "ui/common/ui_text.h"
#include "ui/history/chat_history_lines.h"

namespace quillo::ui {

namespace {

using platform::MessageIcon;

// The text for each reason of event MessageNotSent; the sign-on's end for any other.
uint32_t NotSentText(int32_t reason) {
    switch (reason) {
        case kNotSentQueueFull:
            return res::kStrNotSentQueueFull;
        case kNotSentExpired:
            return res::kStrNotSentExpired;
        case kNotSentOutboxFull:
            return res::kStrNotSentOutboxFull;
        case kNotSentSendFailed:
            return res::kStrNotSentSendFailed;
        case kNotSentRefused:
            return res::kStrNotSentRefused;
        default:
            return res::kStrNotSentSignOnEnded;
    }
}

// The fields are filled by position, and the day of the week stands before the day of the month.
TimeStamp StampOf(const platform::LocalTime& now) {
    return {now.year, now.month,  now.day_of_week, now.day,
            now.hour, now.minute, now.second,      now.milliseconds};
}

}  // namespace

ChatManager::ChatManager(ChatHost& host)
    : host_(host), states_(host.LoopTimers()), window_(std::make_unique<ChatWindow>(*this)) {
    // The destructor resets the window while states_ still exists, so a late report can find no
    // window.
    states_.SetListener([this](int32_t service, StrView8 id) {
        if (window_) window_->StateChanged(service, id);
    });
    // There is one chat per id. When the same id exists on two services, a count for the service
    // that the chat does not belong to is not passed on to the host.
    states_.SetUnreadListener([this](int32_t service, StrView8 id) {
        const ContactRecord* contact = FindChatContact(id);
        if (contact != nullptr && contact->protocol == service) host_.UnreadChanged(id);
    });
}

// The other constructor works with the host before own_host_ takes it over. Moving the pointer
// does not move the object, so host_ stays valid.
ChatManager::ChatManager(std::unique_ptr<ChatHost> host) : ChatManager(*host) {
    own_host_ = std::move(host);
}

// The window goes first: it calls into the conversations and the host.
ChatManager::~ChatManager() { window_.reset(); }

// Stores the message through Receive, then updates the unread and typing states and informs the
// host. Receive has to come before these, because it creates the chat of a first message and the
// later FindChatContact calls rely on that chat. The work is done on a copy, as both the contact's
// name and the service may be changed on the way.
void ChatManager::ReceiveMessage(const MessageRecord& reported) {
    // Names arrive decoded by their protocol, stamped with their time by the session manager.
    MessageRecord message = reported;
    // A chat needs an id to answer to and to be kept under.
    if (message.contact.id.IsEmpty()) return;

    const StrView8 id = message.contact.id;
    // This is decided before Receive, which makes the sender a chat contact and so a known one.
    // For the same reason a second message from a stranger raises no second question while the
    // chat is open.
    if (host_.FindListContact(id) == nullptr && FindChatContact(id) == nullptr) {
        const lang::ResourceLibrary& library = host_.Library();
        const QString question = LibraryText(library, res::kStrUnknownSenderBefore) + FromUtf8(id) +
                                 LibraryText(library, res::kStrUnknownSenderAfter);
        // The posted lambda has its own copies of the question and the contact, because message is
        // local to this call.
        later_.Post([this, question, contact = message.contact] {
            if (host_.Ask(question)) host_.OfferToAdd(contact);
        });
    }
    const bool in_front = Receive(message);
    // Counted under the service of its chat, whichever service brought it; the message also ends
    // the typing.
    if (const ContactRecord* contact = FindChatContact(id)) message.protocol = contact->protocol;
    // Passed on ahead of OnEvent, so that the window's present answer already holds for this
    // message.
    states_.CountUnread(window_->ShowsUnread());
    states_.OnEvent(message);
    host_.NewMessageArrived();
    if (!in_front) {
        if (const ContactRecord* contact = FindChatContact(id)) {
            host_.NotifyInBackground(*contact, FromUtf8(message.text));
        }
    }
}

// Adds the message to its chat, creating chat and window where needed, and returns whether that
// chat is in front. The name comes from the contact list, else from the message, else from the id:
// an unlisted sender 12345 without a name appears as 12345. It is written back to message for the
// caller.
bool ChatManager::Receive(MessageRecord& message) {
    const std::string id(message.contact.id.Sv());
    const ContactRecord* listed = host_.FindListContact(id);
    ContactRecord contact = listed != nullptr ? *listed : message.contact;
    if (contact.name.IsEmpty()) contact.name = contact.id;
    message.contact.name = contact.name;
    // Someone who has just written is not offline, and SendMessage would refuse a reply to an
    // offline MSN or AOL record. This reaches the chat only when it is created below; an existing
    // chat keeps its stored status.
    if (contact.status == kStatusOffline) contact.status = kStatusOnline;

    ChatWindow& window = *window_;
    // The kept lines are loaded before the new line is added, so that the older ones stand above
    // it. The text goes along so that the history's copy of this message can be left out.
    if (chat_contacts_.find(id) == chat_contacts_.end()) {
        chat_contacts_.insert_or_assign(id, contact);
        ShowKeptLinesOf(contact, &message.text);
        if (window.Exists()) window.AddOpenChat(id);
    }
    const int32_t protocol = message.contact.protocol;
    AddLine(id, {LineKind::kIncoming, protocol, FromUtf8(contact.name), FromUtf8(message.text),
                 message.time});

    // The line is stored by now, so the chat that OpenChat switches to already holds it. The
    // contact is registered too, which keeps OpenChat from loading the kept lines a second time.
    if (!window.Exists()) {
        OpenChat(contact);
        return window.InFront(id);
    }
    const bool in_front = window.InFront(id);
    const std::optional<std::string> current = window.CurrentId();
    if (current && *current != id) {
        // The chat on screen tells of the message; the notice stays in its conversation.
        AddLine(*current, {LineKind::kNotice, protocol, QLatin1String(kNoticeLineName),
                           QStringLiteral(": new message from ") + FromUtf8(contact.name) +
                               QStringLiteral(" ***"),
                           message.time});
    }
    // The chat on screen has gained a line in either case, the message itself or the notice about
    // it, so it is drawn for both.
    if (current) window.RenderArrivals();
    return in_front;
}

// Adds an own line for a message that did not go through SendMessage here. The line does not take
// over the reported local number, so a later delivery report with that number does not find it. It
// is stamped with the host's present time, and a window that does not exist is not opened for it.
void ChatManager::ShowOwnMessage(const MessageRecord& reported) {
    const ContactRecord& contact = reported.contact;
    if (contact.id.IsEmpty() || reported.text.IsEmpty()) return;
    const std::string id(contact.id.Sv());
    ChatWindow& window = *window_;
    if (chat_contacts_.find(id) == chat_contacts_.end()) {
        const ContactRecord* listed = host_.FindListContact(id);
        chat_contacts_.insert_or_assign(id, listed != nullptr ? *listed : contact);
        if (window.Exists()) window.AddOpenChat(id);
    }
    AddLine(id, {LineKind::kOwn, contact.protocol, QLatin1String(kOwnLineName),
                 FromUtf8(reported.text), StampOf(host_.Now())});
    if (window.Exists() && window.CurrentId() == id) window.Render();
}

void ChatManager::ShowKeptLinesOf(const ContactRecord& contact, const HeapStr8* just_received) {
    history::History* history = host_.ConversationHistory();
    if (history == nullptr) return;
    // The message being received is in the history already, unless none is being kept.
    const std::string received = just_received != nullptr ? just_received->ToStd() : std::string();
    // While the recorder keeps nothing, the history lacks the new message, and naming its text
    // could only hide an older line with the same words, such as another "ok".
    const bool skip = just_received != nullptr && history->Recorder().Keeping();
    Conversation& conversation = ConversationOf(contact.id);
    ShowKeptLines(*history, contact, conversation, skip ? &received : nullptr,
                  StampOf(host_.Now()));
    NoteKeptDeliveries(conversation, conversation.lines.size());
}

void ChatManager::NoteKeptDeliveries(Conversation& conversation, size_t first_lines) {
    const size_t count = std::min(first_lines, conversation.lines.size());
    for (size_t i = 0; i < count; ++i) {
        ConversationLine& line = conversation.lines[i];
        if (line.kind != LineKind::kOwn) continue;
        if (line.delivery == Delivery::kQueued) {
            line.delivery_note = LibraryText(host_.Library(), res::kStrQueuedMark);
        } else if (line.delivery == Delivery::kNotDelivered) {
            // In the words the line had when the failure was reported.
            const QString reason = line.delivery_note;
            // No reason gives the plain failure text and the unconfirmed reason has a text of its
            // own. Any other, say "blocked", is appended to the words saying that the server could
            // not deliver.
            if (reason.isEmpty())
                line.delivery_note = LibraryText(host_.Library(), res::kStrNotSent);
            else if (reason == FromUtf8(AwaitingReceipts::kUnconfirmedReason))
                line.delivery_note = LibraryText(host_.Library(), res::kStrMessageUnconfirmed);
            else
                line.delivery_note =
                    LibraryText(host_.Library(), res::kStrServerCouldNotDeliver) + reason;
        }
    }
}

// False covers three cases alike: no history, no chat on screen, or nothing earlier to add.
// Drawing the added lines is left to the caller.
bool ChatManager::ShowEarlierKeptLines() {
    history::History* history = host_.ConversationHistory();
    const std::optional<std::string>& current = window_->CurrentId();
    const ContactRecord* contact = current ? FindChatContact(*current) : nullptr;
    if (history == nullptr || contact == nullptr) return false;
    Conversation& conversation = ConversationOf(contact->id);
    // The ui:: is required: inside the class the plain name finds this method and not the free
    // function.
    const size_t added =
        ui::ShowEarlierKeptLines(*history, *contact, conversation, StampOf(host_.Now()));
    NoteKeptDeliveries(conversation, added);
    return added > 0;
}

// Reports a failure twice over: on the own line, if it is still there, and as a notice that
// repeats the text. The notice does not depend on finding the line, so the text can be shown after
// the chat was closed.
void ChatManager::MessageNotSent(const MessageRecord& message) {
    const std::string id(message.contact.id.Sv());
    if (id.empty()) return;
    const QString reason = LibraryText(host_.Library(), NotSentText(message.reason));
    // A line that has already failed keeps its first reason; the notice below is added all the
    // same.
    if (ConversationLine* line = FindOwnLine(id, message.local_id, message.outbox_id);
        line != nullptr && line->delivery != Delivery::kNotDelivered) {
        line->delivery = Delivery::kNotDelivered;
        line->delivery_note = reason;
        LineChanged(id);
    }
    AddLine(id, {LineKind::kNotice, message.contact.protocol, QLatin1String(kNoticeLineName),
                 QStringLiteral(": ") + reason + QStringLiteral(" ") + FromUtf8(message.text),
                 StampOf(host_.Now())});
    // The text comes back into view even when its chat was closed in the meantime.
    const ContactRecord* listed = host_.FindListContact(id);
    const ContactRecord& contact = listed != nullptr ? *listed : message.contact;
    ChatWindow& window = *window_;
    if (!window.Exists()) {
        OpenChat(contact);
        return;
    }
    // Unlike OpenChat, this does not call SwitchTo, so the user is not taken away from the chat
    // being read.
    if (chat_contacts_.find(id) == chat_contacts_.end()) {
        chat_contacts_.insert_or_assign(id, contact);
        window.AddOpenChat(id);
    }
    if (window.CurrentId()) window.RenderArrivals();
}

// Creates the conversation if there is none, so a line can be added before the chat has a contact.
// Adding may move the stored lines, which ends the validity of earlier line pointers. The serial
// stays as it is; only LineChanged renews it.
void ChatManager::AddLine(StrView8 id, ConversationLine line) {
    ConversationOf(id).lines.push_back(std::move(line));
}

// For a chat that is already open, only the id of contact is used; the stored record and lines
// stay. A new chat is registered and filled before the window switches to it.
void ChatManager::OpenChat(const ContactRecord& contact) {
    const std::string id(contact.id.Sv());
    if (chat_contacts_.find(id) == chat_contacts_.end()) {
        chat_contacts_.insert_or_assign(id, contact);
        ShowKeptLinesOf(contact, nullptr);
    }
    window_->SetMode(ChatWindow::Mode::kCompose);
    window_->Show();
    window_->SwitchTo(id);
}

void ChatManager::ShowChats() {
    // Leaving here when no chat is open guarantees that entry 0 exists for ShowEntry below.
    if (window_->OpenChats().empty()) {
        host_.ShowMessage(res::kStrNoChatOpen, MessageIcon::kInformation);
        return;
    }
    window_->SetMode(ChatWindow::Mode::kList);
    window_->Show();
    window_->ShowEntry(0);
}

// Stores the text as an own line, hands it to the host and takes the line back if the host refuses
// it. Drawing is left to the caller, as SendAgain shows with its Render. The offline check
// concerns MSN and AOL only; on other services a message to an offline contact goes on to the
// host.
bool ChatManager::SendMessage(const ContactRecord& contact, const QString& text) {
    if (contact.status == kStatusOffline &&
        (contact.protocol == kMsn || contact.protocol == kAol)) {
        host_.ShowMessage(res::kStrContactOffline, MessageIcon::kInformation);
        return false;
    }
    StrBuf8<kMaxSentBytes> utf8;
    // The line below is built from this buffer and not from text, so the chat shows what was
    // really handed over.
    AssignUtf8(text, utf8);
    if (utf8.IsEmpty()) return false;
    MessageRecord message(contact);
    // Receipts and delivery errors name the message by this number.
    message.local_id = host_.NewMessageNumber();
    if (message.local_id == 0) {
        // Zero means "no number" and FindOwnLine does not search for it, so the count skips it
        // when it wraps: 4294967295 is followed by 1.
        last_local_id_ = last_local_id_ == UINT32_MAX ? 1 : last_local_id_ + 1;
        message.local_id = last_local_id_;
    }
    if (!message.SetText(utf8)) return false;

    // The line goes first: the session manager may say at once that the message waits (240) or
    // failed (100), and that names this line.
    ConversationLine line{LineKind::kOwn, contact.protocol, QLatin1String(kOwnLineName),
                          FromUtf8(utf8), StampOf(host_.Now())};
    line.local_id = message.local_id;
    AddLine(contact.id, std::move(line));
    if (host_.SendMessage(message)) return true;
    // The conversation is looked up again, since the host may have reported events during the
    // call. The line is removed only if it is still the last one and carries this number; if a
    // notice has been added after it, both stay.
    std::vector<ConversationLine>& lines = ConversationOf(contact.id).lines;
    if (!lines.empty() && lines.back().kind == LineKind::kOwn &&
        lines.back().local_id == message.local_id)
        lines.pop_back();
    return false;
}

void ChatManager::ContactTyping(const MessageRecord& typing) {
    if (FindChatContact(typing.contact.id) == nullptr) return;  // no chat shows it
    states_.OnEvent(typing);
}

// An unconfirmed message counts as not delivered, with its own wording. A failure without a text
// leaves the note empty, and MarkDelivery then fills in the general one.
void ChatManager::DeliveryReported(const MessageRecord& report) {
    const bool delivered = report.code == ImEvent::MessageDelivered;
    QString note;
    if (report.code == ImEvent::MessageUnconfirmed)
        note = LibraryText(host_.Library(), res::kStrMessageUnconfirmed);
    else if (!delivered && !report.text.IsEmpty())
        note = LibraryText(host_.Library(), res::kStrServerCouldNotDeliver) + FromUtf8(report.text);
    MarkDelivery(report.contact.id, report.local_id,
                 delivered ? Delivery::kDelivered : Delivery::kNotDelivered, note);
}

// Returns false when no line carries the number or when the line has already failed. A delivered
// line can still become a failed one, but not the reverse: the reports delivered, failed,
// delivered end as failed.
bool ChatManager::MarkDelivery(StrView8 id, uint32_t local_id, Delivery delivery,
                               const QString& note) {
    if (local_id == 0) return false;
    ConversationLine* line = FindOwnLine(id, local_id, 0);
    // A refusal is final; a receipt after it does not undo it.
    if (line == nullptr || line->delivery == Delivery::kNotDelivered) return false;
    line->delivery = delivery;
    line->delivery_note = note.isEmpty() && delivery == Delivery::kNotDelivered
                              ? LibraryText(host_.Library(), res::kStrNotDelivered)
                              : note;
    LineChanged(id);
    return true;
}

// Finds an own line by either key; a key of 0 is left out of the comparison, as it would match
// lines that have no such key. With 0 and 7, only the outbox keys are compared with 7. The search
// creates no conversation, and its result must not be used after lines are added or removed.
ConversationLine* ChatManager::FindOwnLine(StrView8 id, uint32_t local_id, int64_t outbox_id) {
    if (local_id == 0 && outbox_id == 0) return nullptr;
    const auto found = conversations_.find(id.Sv());
    if (found == conversations_.end()) return nullptr;
    std::vector<ConversationLine>& lines = found->second.lines;
    // The latest lines are the likeliest; a line is looked for from the end.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->kind != LineKind::kOwn) continue;
        if ((local_id != 0 && line->local_id == local_id) ||
            (outbox_id != 0 && line->outbox_id == outbox_id))
            return &*line;
    }
    return nullptr;
}

// The new serial comes from the counter that also numbers new conversations, so it differs from
// the conversation's old one and from those of the others. A chat that is not on screen gets only
// the serial and is not drawn now.
void ChatManager::LineChanged(StrView8 id) {
    // A changed line is drawn again with the whole conversation: once for a burst of changes,
    // such as the outbox sending everything that waited.
    ConversationOf(id).serial = next_serial_++;
    const std::optional<std::string>& current = window_->CurrentId();
    if (current && id.Equals(*current)) window_->RenderChangedLines();
}

// This can run inside the host's SendMessage, which is why the line must be stored before that
// call. From here on the line also carries the outbox key, by which it is cancelled or reported as
// sent.
void ChatManager::MessageQueued(const MessageRecord& message) {
    ConversationLine* line = FindOwnLine(message.contact.id, message.local_id, 0);
    if (line == nullptr || message.outbox_id == 0) return;
    line->delivery = Delivery::kQueued;
    line->outbox_id = message.outbox_id;
    line->delivery_note = LibraryText(host_.Library(), res::kStrQueuedMark);
    LineChanged(message.contact.id);
}

// The outbox key finds the line, because the message may go out under a new number. A line queued
// as number 5 with key 9 and sent as 12 is found by a receipt for 12 afterwards, no longer by one
// for 5.
void ChatManager::QueuedMessageSent(const MessageRecord& message) {
    ConversationLine* line = FindOwnLine(message.contact.id, 0, message.outbox_id);
    if (line == nullptr || line->delivery != Delivery::kQueued) return;
    line->delivery = Delivery::kSent;
    line->delivery_note.clear();
    // Its receipt names it by the number it went out with.
    line->local_id = message.local_id;
    LineChanged(message.contact.id);
}

bool ChatManager::CancelQueued(StrView8 id, int64_t outbox_id) {
    const ConversationLine* line = FindOwnLine(id, 0, outbox_id);
    if (line == nullptr || line->delivery != Delivery::kQueued) return false;
    if (!host_.CancelQueued(outbox_id)) return false;
    // The host's call may have changed the lines, so the old pointer is not used again. A line
    // that is already gone counts as cancelled.
    line = FindOwnLine(id, 0, outbox_id);
    if (line == nullptr) return true;
    // It was never sent: the conversation no longer holds it, as the history does not.
    std::vector<ConversationLine>& lines = ConversationOf(id).lines;
    // The pointer's distance from the first element is the index: the third line gives 2.
    lines.erase(lines.begin() + (line - lines.data()));
    LineChanged(id);
    return true;
}

// Tries the outbox first when the line has a key there, and otherwise, or when the host declines,
// sends the text as a new message with a new line. The failed line then stays and is marked
// sent_again, which blocks a second resend here and removes the command from its menu.
bool ChatManager::SendAgain(StrView8 id, uint32_t local_id, int64_t outbox_id) {
    ConversationLine* line = FindOwnLine(id, local_id, outbox_id);
    if (line == nullptr || line->delivery != Delivery::kNotDelivered || line->sent_again)
        return false;
    const ContactRecord* chat = FindChatContact(id);
    if (chat == nullptr) return false;
    const ContactRecord contact = *chat;  // sending may change the chats
    if (line->outbox_id != 0) {
        // Marked first: when the service can send, the outbox sends it (241) at once.
        const QString note = line->delivery_note;
        // QueuedMessageSent ignores a line that is not kQueued, so marking it only after the
        // host's call would lose a report made during that call.
        line->delivery = Delivery::kQueued;
        line->delivery_note = LibraryText(host_.Library(), res::kStrQueuedMark);
        if (host_.SendAgain(contact.protocol, outbox_id)) {
            LineChanged(id);
            return true;
        }
        // The host declined: the line is looked up afresh and gets its failed state and former
        // note back before the text is tried as a new message.
        line = FindOwnLine(id, local_id, outbox_id);
        if (line == nullptr) return false;
        line->delivery = Delivery::kNotDelivered;
        line->delivery_note = note;
    }
    // Not the outbox's, or no longer failed there: the text goes as a new message.
    line->sent_again = true;
    // Copied because SendMessage adds a line, which may move the one that line points to.
    const QString text = line->text;
    LineChanged(id);
    if (SendMessage(contact, text)) {
        window_->Render();
        return true;
    }
    // Nothing was sent, so the mark is removed and the line can be sent again later.
    if (ConversationLine* again = FindOwnLine(id, local_id, outbox_id)) again->sent_again = false;
    return false;
}

// The contact is erased last. Forget needs its service, and the unread listener passes a change on
// to the host only while the chat contact can still be found.
void ChatManager::CloseConversation(StrView8 id) {
    if (const ContactRecord* contact = FindChatContact(id)) states_.Forget(contact->protocol, id);
    if (const auto found = conversations_.find(id.Sv()); found != conversations_.end()) {
        conversations_.erase(found);
    }
    if (const auto found = chat_contacts_.find(id.Sv()); found != chat_contacts_.end()) {
        chat_contacts_.erase(found);
    }
}

// Creates a missing conversation with a fresh serial, so a mere question whether one exists
// belongs to FindConversation, which returns null instead.
Conversation& ChatManager::ConversationOf(StrView8 id) {
    auto found = conversations_.find(id.Sv());
    if (found == conversations_.end()) {
        found =
            conversations_.emplace(std::string(id.Sv()), Conversation{next_serial_++, {}}).first;
    }
    return found->second;
}

const Conversation* ChatManager::FindConversation(StrView8 id) const {
    const auto found = conversations_.find(id.Sv());
    return found == conversations_.end() ? nullptr : &found->second;
}

// The service is compared as well, so that a contact with the same id on another service does not
// change this chat's status.
void ChatManager::ContactStatusChanged(const ContactRecord& contact) {
    const auto found = chat_contacts_.find(contact.id.Sv());
    if (found == chat_contacts_.end() || found->second.protocol != contact.protocol) return;
    found->second.status = contact.status;
    // The desktop window's header shows it.
    found->second.status_text = contact.status_text;
    const std::optional<std::string>& current = window_->CurrentId();
    if (current && *current == found->first) window_->RedrawStatusIcon();
}

// Lines already in the conversation keep the old name, since each stores its name as text; later
// messages take theirs from the contact list or the message.
void ChatManager::ContactRenamed(const ContactRecord& contact) {
    const auto found = chat_contacts_.find(contact.id.Sv());
    if (found == chat_contacts_.end() || found->second.protocol != contact.protocol) return;
    found->second.name = contact.name;
}

// The ids are copied first, because closing a chat may erase its entry through CloseConversation,
// which must not happen while the loop walks the same map.
void ChatManager::ServiceDisconnected(int32_t service) {
    std::vector<std::string> closing;
    for (const auto& [id, contact] : chat_contacts_) {
        if (contact.protocol == service) closing.push_back(id);
    }
    for (const std::string& id : closing) window_->CloseChatOf(id);
}

// The pointer leads into the map and ends with the chat, so a caller that goes on to send or close
// should copy the record, as SendAgain does.
const ContactRecord* ChatManager::FindChatContact(StrView8 id) const {
    const auto found = chat_contacts_.find(id.Sv());
    return found == chat_contacts_.end() ? nullptr : &found->second;
}

bool ChatManager::BringToFront() { return window_->BringToFront(); }

// The service comes from the chat's own record, matching how ReceiveMessage counts. Zero stands
// both for no chat and for nothing unread.
int32_t ChatManager::UnreadMessagesOf(StrView8 id) const {
    const ContactRecord* contact = FindChatContact(id);
    return contact != nullptr ? states_.Unread(contact->protocol, id) : 0;
}

}  // namespace quillo::ui
