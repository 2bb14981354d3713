// Text forms of the MSN wire that more than one connection reads or writes: percent-encoded
// friendly and group names, status words, server addresses and announced lengths.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo::msn {

// Replaces out with text where every '%' followed by two hexadecimal digits (either case) is
// that byte; other '%' signs stay. Cut to out's capacity.
void DecodeName(StrView8 text, EditStr8& out);

// Replaces out with text where bytes below 32, 127, space and { } | \ ^ ~ [ ] ` # < > / ? : @ = & ;
// " % are written as %XX; every other byte (UTF-8 included) is copied. An encoded character that no
// longer fits is left out with everything after it.
void EncodeName(StrView8 text, EditStr8& out);

// The word a CHG sends for a status code ("" for free for chat and unknown codes).
StrView8 StatusWord(int32_t status);
// The status code a received word stands for; 0 (offline) for a word that matches nothing.
int32_t StatusFromWord(StrView8 word);

// "host:port" into host and port. A token without ':' names the host alone and gets the
// standard port. False (nothing changed) when the host is empty, does not fit, or the port is
// not a decimal number from 1 to 65535.
inline constexpr int32_t kDefaultPort = 1863;
// Room for a server name from a referral: the account record's host field is shorter than some
// names servers give, and a cut name is another server.
inline constexpr int32_t kServerHostCapacity = 255;
bool ParseAddress(StrView8 token, EditStr8& host, int32_t& port);

// Text that a command line may carry as one parameter taken from a record: not empty, and
// nothing that could end the line or split it (no space, control character or DEL).
bool FitsOnLine(StrView8 text);

// A payload length or transaction id: decimal digits only, at most nine of them; -1 otherwise.
int64_t ParseCount(StrView8 token);

// The value of a "KEY=value" field when its key equals key (letter case ignored); false otherwise.
bool FieldValue(StrView8 token, StrView8 key, StrView8& value);

}  // namespace quillo::msn
