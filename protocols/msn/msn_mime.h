// The MIME messages carried by switchboard MSG commands: outgoing plain text and the typing
// notification, and the reading of received payloads.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo::msn {

inline constexpr int32_t kMimeCapacity = 2000;
// Received payloads: this much is kept, the rest is counted and dropped.
inline constexpr int32_t kPayloadKeep = 2000;
inline constexpr int32_t kHeaderKeep = 500;
inline constexpr int32_t kBodyKeep = 1500;
// The most text one MSG carries: what a receiver keeps of a body, well inside the MIME limit.
inline constexpr int32_t kTextPieceMax = kBodyKeep;

// The length of the next piece of text to send: at most max bytes, never ending inside a UTF-8
// sequence (unless the text is not UTF-8 there). At least 1 for a non-empty text.
int32_t NextTextPiece(StrView8 text, int32_t max = kTextPieceMax);

// Plain-text message with the text as its body. False when the text does not fit.
bool BuildTextMessage(StrView8 text, EditStr8& mime);
// The typing notification, marked as this program's own so that it is never shown.
bool BuildTypingMessage(StrView8 login, EditStr8& mime);

// A received typing notification (a control message naming the user who types).
bool IsTypingMessage(StrView8 payload);

// The body of a received payload when it is a text message to show: plain text, not a typing
// notification nor this program's own control message, not from the service's system sender.
// False for everything else, and for a payload without the empty line after its headers.
bool ReadTextMessage(StrView8 payload, StrView8 sender, StrView8& body);

}  // namespace quillo::msn
