// The elements the stream reader tells apart; every other element is kOther.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo::xmpp {

enum class XmppElement : int8_t {
    kOther = -1,
    kStream = 0,  // "stream:stream"
    kIq = 1,
    kQuery = 2,
    kItem = 3,
    kGroup = 4,
    kPresence = 5,
    kShow = 6,
    kMessage = 7,
    kBody = 8,
    kPassword = 9,
    kDigest = 10,
    kHtml = 11,
    kStatus = 12,
    kError = 13,
};

// The code of an element name, compared without regard to ASCII case.
XmppElement ElementOf(StrView8 name);

}  // namespace quillo::xmpp
