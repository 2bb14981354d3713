/*
 * Maps an element name to its enum code by linear search; the matching table index is the code.
 */
#include "protocols/xmpp/xmpp_element.h"

#include <iterator>

namespace quillo::xmpp {

XmppElement ElementOf(StrView8 name) {
    // The order must follow the values of XmppElement: "iq" at index 1 is kIq. An entry inserted
    // here alone would shift the codes of those after it.
    static constexpr StrView8 kNames[] = {
        "stream:stream",   "iq",       "query",      "item",      "group", "presence", "show",
        "message",         "body",     "password",   "digest",    "html",  "status",   "error",
        "stream:features", "starttls", "mechanisms", "mechanism", "auth",  "bind",     "session",
        "proceed",         "failure",  "challenge",  "success",   "delay", "x"};
    for (int8_t code = 0; code < static_cast<int8_t>(std::size(kNames)); ++code)
        if (name.EqualsNoCase(kNames[code])) return static_cast<XmppElement>(code);
    return XmppElement::kOther;
}

}  // namespace quillo::xmpp
