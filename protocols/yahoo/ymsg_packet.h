// Writing YMSG packets: a 20-byte big-endian header ("YMSG", version 11, vendor 0, body length,
// service, status, session id) and a body of key/value items, each followed by 0xC0 0x80.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo {

inline constexpr int32_t kYmsgHeaderLength = 20;
// Packets are assembled in a buffer of this size, so a body holds at most 2980 bytes.
inline constexpr int32_t kYmsgPacketCapacity = 3000;
inline constexpr int32_t kYmsgMaxSentBody = kYmsgPacketCapacity - kYmsgHeaderLength;
inline constexpr uint8_t kYmsgVersion = 11;
// The session id of a login answer, and the status field of several sent packets.
inline constexpr int32_t kYmsgMagicSessionId = 0x5A55AA56;
inline constexpr StrView8 kYmsgSeparator("\xC0\x80", 2);

// The services this client sends or handles.
enum YmsgService : uint8_t {
    kYmsgPresenceOnline = 1,
    kYmsgSignOff = 2,
    kYmsgPresenceAway = 3,
    kYmsgPresenceBack = 4,
    kYmsgNotAvailable = 5,
    kYmsgMessage = 6,
    kYmsgContactNotice = 15,
    kYmsgKeepAlive = 18,
    kYmsgNotify = 75,  // typing and other notices between two users
    kYmsgLoginStart = 76,
    kYmsgLoginAnswer = 84,
    kYmsgBuddyList = 85,
    kYmsgChallenge = 87,
    kYmsgAddContact = 131,
    kYmsgRemoveContact = 132,
    kYmsgDenyAuthorisation = 134,
};

// The session id written into a sent packet: 0 for the start of login and the challenge request,
// the fixed login value for the login answer, otherwise the id of the server's challenge reply.
int32_t YmsgSessionIdFor(uint8_t service, int32_t server_session_id);

// Appends key, separator, value, separator. A key that does not fit with its two separators adds
// nothing; a value that does not fit is left out whole (the key goes out with an empty value).
// Returns whether the value was written.
bool AppendYmsgPair(EditStr8& body, StrView8 key, StrView8 value);
bool AppendYmsgPair(EditStr8& body, StrView8 key, int64_t number);

// Replaces out with the whole packet. Refused (false, out empty) when it does not fit.
bool WriteYmsgPacket(EditStr8& out, uint8_t service, int32_t status, int32_t session_id,
                     StrView8 body);

// A received decimal value: characters taken first to last as value * 10 + (c - '0'), with no
// sign and no digit check (the service's own reading); wraps modulo 2^32.
int32_t YmsgNumber(StrView8 text);

}  // namespace quillo
