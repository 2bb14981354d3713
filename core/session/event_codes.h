// The codes of the session manager's single event entry. The comment of each names the record
// it travels in.
#pragma once

#include <cstdint>

namespace quillo {

enum ImEventCode : int32_t {
    kEventLogLine = 1,                // NoticeRecord: a log line, shown nowhere
    kEventContactAdded = 2,           // ContactRecord: added to or found in the server list
    kEventContactRemoved = 3,         // ContactRecord
    kEventMessage = 4,                // MessageRecord: incoming message
    kEventContactStatus = 5,          // ContactRecord: presence (status field)
    kEventReconnectsExhausted = 6,    // ContactRecord (service contact): lost, budget used up
    kEventSignedIn = 8,               // ContactRecord
    kEventLoginRefusedOffline = 9,    // ContactRecord: becomes 40, then offline
    kEventServiceText = 10,           // MessageRecord: a message box with the text
    kEventServiceOffline = 11,        // ContactRecord (service contact)
    kEventAuthorisationRequest = 12,  // ContactRecord: a contact asks for authorisation
    kEventAuthorisationGrant = 13,    // ContactRecord: the user's answer (not dispatched)
    kEventAuthorisationDeny = 14,     // ContactRecord: the user's answer (not dispatched)
    kEventAuthorisationGranted = 15,  // ContactRecord: a contact granted authorisation
    kEventContactRenamed = 16,        // ContactRecord: display name changed
    kEventGroupAdded = 17,            // ContactRecord
    kEventContactBlocked = 28,        // ContactRecord: found on the block list
    kEventContactAllowed = 29,        // ContactRecord: found on the allow list
    kEventAccountIncomplete = 32,     // AccountRecord: login or password empty
    kEventEmptyMessageText = 33,
    kEventEmptyMessageRecipient = 34,
    kEventAddContactNoId = 36,
    kEventRemoveContactNoId = 37,
    kEventRenameContactNoId = 38,
    kEventRenameContactNoName = 39,
    kEventLoginRefused = 40,          // ContactRecord: error box
    kEventContactAlreadyListed = 43,  // ContactRecord: error box
    kEventServerListError = 45,       // server-side list error: error box
    kEventListAddAuthFailed = 46,     // list results 46..51, 53, 56: no reaction
    kEventListRemoveFailed = 47,
    kEventListRemoveMembersFailed = 48,
    kEventListRenameFailed = 49,
    kEventListAddGroupFailed = 50,
    kEventListAddGroupMembersFailed = 51,
    kEventConnectionLost = 52,  // ContactRecord: error box
    kEventListAuthRequestFailed = 53,
    kEventServiceFailed = 54,  // ContactRecord: error box
    kEventAuthorisationWithdrawnNotFound = 55,
    kEventListGroupFound = 56,
    kEventAuthorisationWithdrawn = 61,
    kEventMissedMessages = 64,  // ContactRecord: error box naming the contact
    kEventError65 = 65,         // 65..68 are re-raised as 69..72
    kEventError66 = 66,
    kEventError67 = 67,
    kEventError68 = 68,
    kEventError69 = 69,
    kEventError70 = 70,
    kEventError71 = 71,
    kEventError72 = 72,
    kEventServiceError73 = 73,  // re-raised as 74
    kEventServiceError74 = 74,
    kEventStatusTextChanged = 75,  // ContactRecord
    kEventError76 = 76,            // ContactRecord: error box, second sentence when status 0
    // MessageRecord: a message the sign-on queue could not send; its reason field says why
    // (NotSentReason).
    kEventMessageNotSent = 100,
    // MessageRecord (no text): an add, remove, rename, block or unblock of the record's contact
    // that the sign-on queue could not make; the reason field says why.
    kEventChangeNotMade = 101,
    // NoticeRecord: the sign-on did not finish in time; the text names the step that never came.
    kEventSignOnStepMissing = 102,
    // ContactRecord (service contact): the server sent one sign-in elsewhere more often than the
    // redirect bound allows; the sign-in ends (service failed follows).
    kEventRedirectLimit = 110,
    // ContactRecord (service contact): a redirect named an address that cannot be used (no host,
    // an over-long host or path, a port outside 1..65535); the sign-in ends.
    kEventRedirectUnusable = 111,
    // NoticeRecord: the server sent what its protocol does not allow; the text names it. The
    // connection then counts as lost.
    kEventMalformedStream = 120,
    // NoticeRecord: the server listed more contacts or groups than a list holds; the text says
    // how many were dropped.
    kEventContactListCut = 121,
    kEventCouldNotConnect = 130,  // FaultRecord: never connected (refused, unknown host ...)
    kEventStepTimedOut = 131,     // FaultRecord: connect, TLS or sign-in deadline passed; retried
    kEventCertificateRejected = 132,  // FaultRecord: certificate check failed; not retried
    kEventTlsDropped = 133,           // FaultRecord: server ended the TLS handshake; retried
    // MessageRecord: sent by the account from another device (XMPP carbons); the contact is the
    // recipient.
    kEventOwnMessageElsewhere = 150,
    // MessageRecord without text: the contact started, paused or stopped typing to the user; the
    // chat_state field says which (ChatState).
    kEventTyping = 200,
    // MessageRecord without text: the service confirmed that the sent message local_id reached
    // the contact (a receipt or an acknowledgement).
    kEventMessageDelivered = 201,
    // MessageRecord: the sent message local_id did not reach the contact; the text holds the
    // service's reason word when it gave one (for XMPP the error condition), else it is empty.
    kEventMessageNotDelivered = 202,
    // MessageRecord: a message typed while its service could not send was kept in the outbox;
    // it goes out when the service has signed in again.
    kEventMessageQueued = 240,
    // MessageRecord: a message that waited in the outbox went to its service after the sign-on.
    kEventQueuedMessageSent = 241,
    // MessageRecord without text: the stream that carried the sent message local_id ended before
    // the server confirmed it, and could not be resumed; it may not have arrived.
    kEventMessageUnconfirmed = 242,
};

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
