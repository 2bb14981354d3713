// What a session did with a message the manager handed it.
#pragma once

namespace quillo {

enum class SendResult {
    // The session took it: its bytes left, or wait in the session for a connection that is
    // being resumed and then leave without the manager's help.
    kSent,
    // Nothing of it left and the session kept nothing: the connection failed under it. The
    // manager keeps the message for the next sign-on.
    kNotNow,
    // It can never go this way (a recipient the protocol cannot address); keeping it would
    // only fail again.
    kRefused,
};

}  // namespace quillo
