// Addresses (JIDs) as the stream carries them.
#pragma once

#include "core/model/contact_record.h"
#include "core/text/str.h"

namespace quillo::xmpp {

// A "from" value without its resource: the part before the last '/' when the value is longer
// than four characters and has one; otherwise the whole value.
StrView8 BareAddress(StrView8 from);

// The contact's id becomes the bare address of from when that is 1 to the id's capacity long
// (in UTF-16 units); otherwise the id stays empty.
void SetIdFromAddress(ContactRecord& contact, StrView8 from);

// The bare address equals own (the account's user@domain), ASCII case ignored.
bool IsOwnAddress(StrView8 bare, StrView8 user, StrView8 domain);

}  // namespace quillo::xmpp
