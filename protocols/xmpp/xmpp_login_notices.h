// The texts the session shows (event ServiceText) when it stops a login itself, so that the user
// learns why the account did not sign in.
#pragma once

#include "core/text/str.h"

namespace quillo::xmpp::notice {

inline constexpr StrView8 kNoEncryption =
    "The server offers no encryption; the password was not sent.";
inline constexpr StrView8 kTlsFailed =
    "The secure connection to the server could not be set up (its certificate may not be "
    "trusted); the password was not sent.";
inline constexpr StrView8 kTlsRefused =
    "The server could not start encryption; the password was not sent.";
inline constexpr StrView8 kNoLoginMethod =
    "The server offers no login method that Quillo supports.";
inline constexpr StrView8 kNoChannelBinding =
    "The server asks for a login bound to the secure connection that Quillo cannot make on this "
    "connection; the password was not sent.";
inline constexpr StrView8 kBadChallenge =
    "The server's login challenge was not acceptable; the login was stopped.";
inline constexpr StrView8 kServerNotVerified =
    "The server could not prove that it knows the password; the login was stopped.";

// Message box icon of these texts: exclamation.
inline constexpr int32_t kIcon = 48;

}  // namespace quillo::xmpp::notice
