/*
 * Forms a message stanza's id from its local number, so 42 gives "Quillomsg_42".
 */
#include "protocols/xmpp/xmpp_message_id.h"

#include <string>

namespace quillo::xmpp {

XmppMessageIdText XmppMessageId(uint32_t local_id) {
    XmppMessageIdText id;
    id = "Quillomsg_";
    id.Append(StrView8(std::to_string(local_id)));
    return id;
}

}  // namespace quillo::xmpp
