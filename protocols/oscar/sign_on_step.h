// The packet an OSCAR sign-on waits for next, from the authorisation server's hello to the
// server-side list that lets the client send client-ready. A sign-on that does not get through
// in time is reported with the step it was stuck at.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo::oscar {

enum class SignOnStep : int32_t {
    kAuthHello,    // the authorisation server's hello
    kLoginKey,     // AOL: the login key (0x17, 0x07)
    kLoginReply,   // the login reply (channel 4 for ICQ, 0x17, 0x03 for AOL)
    kMainHello,    // the main server's hello
    kFamilies,     // the server's families (0x01, 0x03)
    kVersions,     // the family versions reply (0x01, 0x18)
    kRates,        // the rate information (0x01, 0x07)
    kContactList,  // the last packet of the server-side list (0x13, 0x06) or 0x13, 0x0F; skipped
                   // when the server's families do not name the list
    kDone,         // client-ready was sent
};

// What the step waits for, as a log text ("rate information (0x01,0x07)").
inline StrView8 SignOnStepName(SignOnStep step) {
    switch (step) {
        case SignOnStep::kAuthHello:
            return "authorisation server hello";
        case SignOnStep::kLoginKey:
            return "login key (0x17,0x07)";
        case SignOnStep::kLoginReply:
            return "login reply";
        case SignOnStep::kMainHello:
            return "main server hello";
        case SignOnStep::kFamilies:
            return "service families (0x01,0x03)";
        case SignOnStep::kVersions:
            return "family versions (0x01,0x18)";
        case SignOnStep::kRates:
            return "rate information (0x01,0x07)";
        case SignOnStep::kContactList:
            return "server-side contact list (0x13,0x06)";
        case SignOnStep::kDone:
            break;
    }
    return "";
}

}  // namespace quillo::oscar
