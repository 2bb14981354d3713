// What happened, as the session manager's single event entry hears it. The comment of each names
// the record it travels in. The numbers are the codes quillo-cli prints in its JSON lines and the
// tables of the window react to; they never change.
#pragma once

#include <cstdint>

namespace quillo {

enum class ImEvent : int32_t {
    None = 0,                   // a record that carries no event yet
    LogLine = 1,                // NoticeRecord: a log line, shown nowhere
    ContactAdded = 2,           // ContactRecord: added to or found in the server list
    ContactRemoved = 3,         // ContactRecord
    Message = 4,                // MessageRecord: incoming message
    ContactStatus = 5,          // ContactRecord: presence (status field)
    ReconnectsExhausted = 6,    // ContactRecord (service contact): lost, budget used up
    SignedIn = 8,               // ContactRecord
    LoginRefusedOffline = 9,    // ContactRecord: becomes LoginRefused, then offline
    ServiceText = 10,           // MessageRecord: a message box with the text
    ServiceOffline = 11,        // ContactRecord (service contact)
    AuthorisationRequest = 12,  // ContactRecord: a contact asks for authorisation
    AuthorisationGranted = 15,  // ContactRecord: a contact granted authorisation
    ContactRenamed = 16,        // ContactRecord: display name changed
    GroupAdded = 17,            // ContactRecord
    ContactBlocked = 28,        // ContactRecord: found on the block list
    ContactAllowed = 29,        // ContactRecord: found on the allow list
    AccountIncomplete = 32,     // AccountRecord: login or password empty
    EmptyMessageText = 33,
    EmptyMessageRecipient = 34,
    AddContactNoId = 36,
    RemoveContactNoId = 37,
    RenameContactNoId = 38,
    RenameContactNoName = 39,
    LoginRefused = 40,          // ContactRecord: error box
    ContactAlreadyListed = 43,  // ContactRecord: error box
    ServerListError = 45,       // server-side list error: error box
    ListAddAuthFailed = 46,     // list results 46..51, 53, 56: no reaction
    ListRemoveFailed = 47,
    ListRemoveMembersFailed = 48,
    ListRenameFailed = 49,
    ListAddGroupFailed = 50,
    ListAddGroupMembersFailed = 51,
    ConnectionLost = 52,  // ContactRecord: error box
    ListAuthRequestFailed = 53,
    ServiceFailed = 54,  // ContactRecord: error box
    AuthorisationWithdrawnNotFound = 55,
    ListGroupFound = 56,
    AuthorisationWithdrawn = 61,
    MissedMessages = 64,  // ContactRecord: error box naming the contact
    // The manager re-raises the four sign-in refusals below as the *Reported events on its own
    // message record, each then shown in an error box of its own.
    SignedInElsewhereReported = 69,
    ServerBusyReported = 70,
    TooManyLoginsReported = 71,
    RequestRejectedReported = 72,
    ServiceTroubleReported = 74,  // re-raised ServiceTrouble: error box naming the service
    StatusTextChanged = 75,       // ContactRecord
    MessageUndelivered = 76,      // ContactRecord: error box, second sentence when status 0
    // MessageRecord: a message the sign-on queue could not send; its reason field says why
    // (NotSentReason).
    MessageNotSent = 100,
    // MessageRecord (no text): an add, remove, rename, block or unblock of the record's contact
    // that the sign-on queue could not make; the reason field says why.
    ChangeNotMade = 101,
    // NoticeRecord: the sign-on did not finish in time; the text names the step that never came.
    SignOnStepMissing = 102,
    // ContactRecord (service contact): the server sent one sign-in elsewhere more often than the
    // redirect bound allows; the sign-in ends (service failed follows).
    RedirectLimit = 110,
    // ContactRecord (service contact): a redirect named an address that cannot be used (no host,
    // an over-long host or path, a port outside 1..65535); the sign-in ends.
    RedirectUnusable = 111,
    // NoticeRecord: the server sent what its protocol does not allow; the text names it. The
    // connection then counts as lost.
    MalformedStream = 120,
    // NoticeRecord: the server listed more contacts or groups than a list holds; the text says
    // how many were dropped.
    ContactListCut = 121,
    CouldNotConnect = 130,      // FaultRecord: never connected (refused, unknown host ...)
    StepTimedOut = 131,         // FaultRecord: connect, TLS or sign-in deadline passed; retried
    CertificateRejected = 132,  // FaultRecord: certificate check failed; not retried
    TlsDropped = 133,           // FaultRecord: server ended the TLS handshake; retried
    // MessageRecord: sent by the account from another device (XMPP carbons); the contact is the
    // recipient.
    OwnMessageElsewhere = 150,
    // MessageRecord without text: the contact started, paused or stopped typing to the user; the
    // chat_state field says which (ChatState).
    Typing = 200,
    // MessageRecord without text: the service confirmed that the sent message local_id reached
    // the contact (a receipt or an acknowledgement).
    MessageDelivered = 201,
    // MessageRecord: the sent message local_id did not reach the contact; the text holds the
    // service's reason word when it gave one (for XMPP the error condition), else it is empty.
    MessageNotDelivered = 202,
    // MessageRecord: a message typed while its service could not send was kept in the outbox;
    // it goes out when the service has signed in again.
    MessageQueued = 240,
    // MessageRecord: a message that waited in the outbox went to its service after the sign-on.
    QueuedMessageSent = 241,
    // MessageRecord without text: the stream that carried the sent message local_id ended before
    // the server confirmed it, and could not be resumed; it may not have arrived.
    MessageUnconfirmed = 242,

    // Raised by no session today. The manager and the window still handle them, so a service
    // that learns to report them needs nothing more.
    AuthorisationGrant = 13,  // ContactRecord: the user's answer, a command rather than an event
    AuthorisationDeny = 14,   // ContactRecord: the user's answer, a command rather than an event
    SignedInElsewhere = 65,   // re-raised as SignedInElsewhereReported
    ServerBusy = 66,          // re-raised as ServerBusyReported
    TooManyLogins = 67,       // re-raised as TooManyLoginsReported
    RequestRejected = 68,     // re-raised as RequestRejectedReported
    ServiceTrouble = 73,      // re-raised as ServiceTroubleReported
};

// The number quillo-cli prints and the tables key on.
constexpr int32_t EventNumber(ImEvent event) { return static_cast<int32_t>(event); }

// What a contact is doing in the compose box of a chat with the user.
enum ChatState : int32_t {
    kChatStateActive = 0,     // not typing (stopped, or sent the message)
    kChatStateComposing = 1,  // typing
    kChatStatePaused = 2,     // typed something and stopped for a while
};

// Why a command kept during the sign-on never reached the service.
enum NotSentReason : int32_t {
    kNotSentQueueFull = 1,    // more commands waited than the sign-on queue holds
    kNotSentSignOnEnded = 2,  // the service stopped before its sign-on finished
    kNotSentExpired = 3,      // it waited in the outbox longer than messages are kept there
    kNotSentOutboxFull = 4,   // the account's outbox holds as many messages as it may
    kNotSentSendFailed = 5,   // its connection failed under it and it could not be kept
    kNotSentRefused = 6,      // the session can never send it (a recipient it cannot address)
};

}  // namespace quillo
