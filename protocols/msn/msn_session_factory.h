// Making MSN sessions for the session manager.
#pragma once

#include <functional>
#include <memory>

#include "core/session/im_session.h"
#include "core/session/settings_access.h"
#include "platform/main_loop.h"

namespace quillo::msn {

// The settings key of a configured Passport login server ("host" or "host:port"); empty (the
// default) leaves the choice to the account's domain.
inline constexpr StrView8 kPassportHostKey = "MSN_passport_host";
// The settings key of the time one Passport request may take, in seconds; missing or 0 for the
// default of 30 seconds.
inline constexpr StrView8 kPassportTimeoutKey = "MSN_passport_timeout";

// Same shape as the session manager's SessionFactory.
using MsnSessionFactory =
    std::function<std::unique_ptr<ImSession>(SessionHost&, AccountRecord&, SettingsAccess&)>;

// Sessions over real sockets on this loop.
MsnSessionFactory MakeMsnSessionFactory(platform::MainLoop& loop = platform::DefaultLoop());

}  // namespace quillo::msn
