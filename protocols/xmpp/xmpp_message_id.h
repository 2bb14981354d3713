// The id of every message stanza this client sends with a body. Receipts and errors name the
// message by it, so every place that sends one takes its id from here.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo::xmpp {

using XmppMessageIdText = StrBuf8<24>;

// "Quillomsg_" and the message's number (MessageRecord::local_id) in decimal.
XmppMessageIdText XmppMessageId(uint32_t local_id);

}  // namespace quillo::xmpp
