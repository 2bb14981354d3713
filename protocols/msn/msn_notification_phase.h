// Where the notification-server dialogue stands, what the server (or the Passport login) can
// send it, and the one table saying which of that is taken in which phase. Input out of its
// phase is either dropped (logged) or ends the login; nothing else decides it.
#pragma once

#include <cstdint>

#include "core/text/str.h"
#include "protocols/msn/msn_line_reader.h"

namespace quillo::msn {

// In dialogue order: a range of phases is a stretch of the dialogue.
enum class MsnNotificationPhase : int8_t {
    kIdle,            // nothing started
    kConnecting,      // the connection is being made
    kVersion,         // VER sent: the protocol version is negotiated
    kClientVersion,   // CVR sent
    kAuthenticating,  // USR TWN I sent: the server's Passport challenge is awaited
    kPassport,        // the Passport login runs for that challenge
    kTicketSent,      // USR TWN S with the ticket sent: USR OK is awaited
    kListRequested,   // authenticated, SYN sent: its reply is awaited
    kListing,         // signed in, status announced: the announced list lines arrive
    kReady,           // every announced list line has come
    kSigningOut,      // OUT sent or received: the connection is ending
    kClosed,          // lost, refused or failed: nothing more is done on it
};

// What arrives, by its meaning for the dialogue.
enum class MsnNotificationInput : int8_t {
    kVersion,           // VER
    kClientVersion,     // CVR
    kChallengeRequest,  // USR ... TWN S: the Passport challenge
    kAuthenticated,     // USR ... OK
    kRedirect,          // XFR ... NS
    kSwitchboard,       // XFR ... SB
    kListStart,         // SYN
    kGroup,             // LSG
    kContact,           // LST
    kOwnStatus,         // CHG
    kChallenge,         // CHL
    kPresence,          // ILN, NLN, FLN
    kPersonalMessage,   // UBX (a payload follows)
    kListReply,         // ADC, REM, ADG, SBP
    kErrorReply,        // a three-digit error code but 911, with the refused command's id
    kInvitation,        // RNG
    kServerError,       // 911
    kSignOut,           // OUT
    kServerPayload,     // MSG, NOT, GCF, IPG, UBN, UBM, UUX, ADL, RML: a payload nothing uses
    kPassportTicket,    // the Passport login's outcomes
    kPassportRefused,
    kPassportLost,
    kPassportRedirectFailed,
    kUnknown,  // a word the client has no use for: dropped silently, as always
};
inline constexpr int32_t kNotificationInputCount =
    static_cast<int32_t>(MsnNotificationInput::kUnknown);

enum class MsnInputFit : int8_t {
    kTaken,      // handled now
    kIgnored,    // out of its phase but harmless: dropped with a log line
    kEndsLogin,  // out of its phase and leaving the login nowhere to go: the connection ends
};

MsnNotificationInput ClassifyNotificationLine(const MsnLineReader& line);
// A payload follows lines of this input. It is read past by its length whether the input is
// taken or not, so that no line inside it is ever read as a command.
bool CarriesPayload(MsnNotificationInput input);
// The token announcing the payload's length: the last one of the line (every payload command
// ends with it, whatever parameters come before); empty for a line without parameters.
StrView8 PayloadLengthToken(const MsnLineReader& line);
MsnInputFit FitOf(MsnNotificationInput input, MsnNotificationPhase phase);

// Short names for log lines; never wire bytes.
StrView8 InputName(MsnNotificationInput input);
StrView8 PhaseName(MsnNotificationPhase phase);

// The connection is up and the dialogue runs (between OnConnected and the sign-out or end).
bool IsTalking(MsnNotificationPhase phase);
// The server took the ticket: every command may go.
bool IsAuthenticated(MsnNotificationPhase phase);

}  // namespace quillo::msn
