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
    // The stream's negotiation (features, STARTTLS, SASL, resource binding).
    kFeatures = 14,  // "stream:features"
    kStartTls = 15,
    kMechanisms = 16,
    kMechanism = 17,
    kAuth = 18,
    kBind = 19,
    kSession = 20,
    kProceed = 21,
    kFailure = 22,
    kChallenge = 23,
    kSuccess = 24,
    kDelay = 25,  // the time a delayed stanza was sent, and its older form "x"
    kX = 26,
};

// The code of an element name, compared without regard to ASCII case.
XmppElement ElementOf(StrView8 name);

}  // namespace quillo::xmpp
