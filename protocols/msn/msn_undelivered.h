// Messages that did not reach the partner come back to the user as not delivered (202): the
// chat marks the message's line with the reason, shown after its "could not deliver" text.
#pragma once

#include "core/model/message_record.h"
#include "core/text/str.h"

namespace quillo::msn {

class MsnSession;

// The switchboard ended before the message went out, or before it was acknowledged.
inline constexpr StrView8 kUndeliveredChatClosed = "chat closed";
// The partner could not be called (217).
inline constexpr StrView8 kUndeliveredPartnerAbsent = "contact offline";
// Its switchboard was not given, or the partner did not join, within a keep-alive interval
// (twice).
inline constexpr StrView8 kUndeliveredNoAnswer = "no answer";
// A piece of it could not be framed or written.
inline constexpr StrView8 kUndeliveredNotWritten = "could not be sent";
// The referral named a switchboard that cannot be reached (twice).
inline constexpr StrView8 kUndeliveredAddressUnusable = "chat address unusable";
// The session ended (signed out, stopped or lost) while it waited for its switchboard or for
// its acknowledgement.
inline constexpr StrView8 kUndeliveredSignedOut = "signed out";
// The notification server refused the switchboard; the error code follows.
inline constexpr StrView8 kUndeliveredChatRefused = "chat refused: ";

void ReportUndelivered(MsnSession& session, const MessageRecord& message, StrView8 reason);

}  // namespace quillo::msn
