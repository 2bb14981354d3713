#include "protocols/msn/msn_notification_phase.h"

#include <array>

namespace quillo::msn {
namespace {

using Phase = MsnNotificationPhase;
using Input = MsnNotificationInput;

struct InputRule {
    Input input;
    StrView8 name;
    // Taken in first..last (dialogue order).
    Phase first;
    Phase last;
    // Before first, or after last.
    MsnInputFit early;
    MsnInputFit late;
};

constexpr MsnInputFit kIgnored = MsnInputFit::kIgnored;
constexpr MsnInputFit kEnds = MsnInputFit::kEndsLogin;

// In the order of MsnNotificationInput. Most input out of place is a confused or stale server
// line that changes nothing when dropped: a list line or a second USR OK before or after its
// time must neither fill the lists nor sign in twice. A challenge before the authentication
// is the exception: the server drops a client that leaves it unanswered, and the answer may
// not go out before USR OK, so the login cannot go on.
constexpr std::array<InputRule, kNotificationInputCount> kRules{{
    {Input::kVersion, "VER", Phase::kVersion, Phase::kVersion, kIgnored, kIgnored},
    {Input::kClientVersion, "CVR", Phase::kClientVersion, Phase::kClientVersion, kIgnored,
     kIgnored},
    {Input::kChallengeRequest, "USR TWN", Phase::kAuthenticating, Phase::kAuthenticating, kIgnored,
     kIgnored},
    {Input::kAuthenticated, "USR OK", Phase::kTicketSent, Phase::kTicketSent, kIgnored, kIgnored},
    // A server may hand the client on at any point of the dialogue.
    {Input::kRedirect, "XFR NS", Phase::kVersion, Phase::kReady, kIgnored, kIgnored},
    // Switchboards are asked for only once signed in.
    {Input::kSwitchboard, "XFR SB", Phase::kListing, Phase::kReady, kIgnored, kIgnored},
    // A repeated SYN reply is taken: it neither signs in again nor announces twice.
    {Input::kListStart, "SYN", Phase::kListRequested, Phase::kReady, kIgnored, kIgnored},
    {Input::kGroup, "LSG", Phase::kListing, Phase::kReady, kIgnored, kIgnored},
    {Input::kContact, "LST", Phase::kListing, Phase::kReady, kIgnored, kIgnored},
    // The echo of the client's own CHG, sent once signed in.
    {Input::kOwnStatus, "CHG", Phase::kListing, Phase::kReady, kIgnored, kIgnored},
    {Input::kChallenge, "CHL", Phase::kListRequested, Phase::kReady, kEnds, kIgnored},
    {Input::kPresence, "presence", Phase::kListing, Phase::kReady, kIgnored, kIgnored},
    {Input::kPersonalMessage, "personal message", Phase::kListing, Phase::kReady, kIgnored,
     kIgnored},
    // Replies to list commands, which go out once authenticated.
    {Input::kListReply, "list reply", Phase::kListRequested, Phase::kReady, kIgnored, kIgnored},
    // Every command but the log-in ones goes out once authenticated.
    {Input::kErrorReply, "error reply", Phase::kListRequested, Phase::kReady, kIgnored, kIgnored},
    {Input::kInvitation, "RNG", Phase::kListing, Phase::kReady, kIgnored, kIgnored},
    {Input::kServerError, "911", Phase::kVersion, Phase::kReady, kIgnored, kIgnored},
    // The server's reason counts also after the client's own OUT.
    {Input::kSignOut, "OUT", Phase::kVersion, Phase::kSigningOut, kIgnored, kIgnored},
    // The server's profile and notices come whenever it likes; each is only read past.
    {Input::kServerPayload, "payload command", Phase::kVersion, Phase::kSigningOut, kIgnored,
     kIgnored},
    {Input::kPassportTicket, "Passport ticket", Phase::kPassport, Phase::kPassport, kIgnored,
     kIgnored},
    {Input::kPassportRefused, "Passport refusal", Phase::kPassport, Phase::kPassport, kIgnored,
     kIgnored},
    {Input::kPassportLost, "Passport loss", Phase::kPassport, Phase::kPassport, kIgnored, kIgnored},
    {Input::kPassportRedirectFailed, "Passport redirect", Phase::kPassport, Phase::kPassport,
     kIgnored, kIgnored},
}};

constexpr bool RulesInInputOrder() {
    for (size_t i = 0; i < kRules.size(); ++i)
        if (static_cast<size_t>(kRules[i].input) != i) return false;
    return true;
}
static_assert(RulesInInputOrder(), "one rule per input, in the order of MsnNotificationInput");

bool Within(Phase phase, Phase first, Phase last) { return first <= phase && phase <= last; }

bool IsErrorCode(StrView8 word) {
    if (word.Length() != 3) return false;
    for (int32_t i = 0; i < word.Length(); ++i)
        if (word.Data()[i] < '0' || word.Data()[i] > '9') return false;
    return true;
}

// Commands the server may send with a payload that the client does not use. UUX confirms the
// client's own personal message ("UUX 7 0"): never a contact's. ADL and RML come without a
// payload when they only confirm ("ADL 12 OK").
constexpr std::array<StrView8, 9> kUnusedPayloadWords{"MSG", "NOT", "GCF", "IPG", "UBN",
                                                      "UBM", "UUX", "ADL", "RML"};

bool IsUnusedPayload(const MsnLineReader& line) {
    const StrView8 word = line.Token(0);
    for (const StrView8 payload_word : kUnusedPayloadWords) {
        if (!word.Equals(payload_word)) continue;
        if ((word.Equals("ADL") || word.Equals("RML")) && line.Token(2).Equals("OK")) return false;
        return true;
    }
    return false;
}

}  // namespace

MsnNotificationInput ClassifyNotificationLine(const MsnLineReader& line) {
    const StrView8 word = line.Token(0);
    if (word.Equals("VER")) return Input::kVersion;
    if (word.Equals("CVR")) return Input::kClientVersion;
    if (word.Equals("USR")) {
        if (line.Token(2).Equals("TWN")) return Input::kChallengeRequest;
        if (line.Token(2).Equals("OK")) return Input::kAuthenticated;
        return Input::kUnknown;
    }
    if (word.Equals("XFR")) {
        if (line.Token(2).Equals("NS")) return Input::kRedirect;
        if (line.Token(2).Equals("SB")) return Input::kSwitchboard;
        return Input::kUnknown;
    }
    if (word.Equals("SYN")) return Input::kListStart;
    if (word.Equals("LSG")) return Input::kGroup;
    if (word.Equals("LST")) return Input::kContact;
    if (word.Equals("CHG")) return Input::kOwnStatus;
    if (word.Equals("CHL")) return Input::kChallenge;
    if (word.Equals("ILN") || word.Equals("NLN") || word.Equals("FLN")) return Input::kPresence;
    if (word.Equals("UBX")) return Input::kPersonalMessage;
    if (word.Equals("ADC") || word.Equals("REM") || word.Equals("ADG") || word.Equals("SBP"))
        return Input::kListReply;
    if (word.Equals("RNG")) return Input::kInvitation;
    if (word.Equals("911")) return Input::kServerError;
    if (IsErrorCode(word)) return Input::kErrorReply;
    if (word.Equals("OUT")) return Input::kSignOut;
    if (IsUnusedPayload(line)) return Input::kServerPayload;
    return Input::kUnknown;
}

bool CarriesPayload(MsnNotificationInput input) {
    return input == Input::kPersonalMessage || input == Input::kServerPayload;
}

StrView8 PayloadLengthToken(const MsnLineReader& line) {
    if (line.TokenCount() < 2) return StrView8();
    return line.Token(line.TokenCount() - 1);
}

MsnInputFit FitOf(MsnNotificationInput input, MsnNotificationPhase phase) {
    if (input == Input::kUnknown) return MsnInputFit::kIgnored;
    const InputRule& rule = kRules[static_cast<size_t>(input)];
    if (Within(phase, rule.first, rule.last)) return MsnInputFit::kTaken;
    // Once the connection is given up nothing it still says can end anything.
    if (phase == Phase::kClosed || phase == Phase::kIdle) return MsnInputFit::kIgnored;
    return phase < rule.first ? rule.early : rule.late;
}

StrView8 InputName(MsnNotificationInput input) {
    if (input == Input::kUnknown) return "unknown";
    return kRules[static_cast<size_t>(input)].name;
}

StrView8 PhaseName(MsnNotificationPhase phase) {
    switch (phase) {
        case Phase::kIdle:
            return "idle";
        case Phase::kConnecting:
            return "connecting";
        case Phase::kVersion:
            return "version sent";
        case Phase::kClientVersion:
            return "client version sent";
        case Phase::kAuthenticating:
            return "authenticating";
        case Phase::kPassport:
            return "Passport login";
        case Phase::kTicketSent:
            return "ticket sent";
        case Phase::kListRequested:
            return "list requested";
        case Phase::kListing:
            return "listing";
        case Phase::kReady:
            return "ready";
        case Phase::kSigningOut:
            return "signing out";
        case Phase::kClosed:
            return "closed";
    }
    return "?";
}

bool IsTalking(MsnNotificationPhase phase) { return Within(phase, Phase::kVersion, Phase::kReady); }

bool IsAuthenticated(MsnNotificationPhase phase) {
    return Within(phase, Phase::kListRequested, Phase::kReady);
}

}  // namespace quillo::msn
