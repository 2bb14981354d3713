// How the session manager builds the Yahoo session (register it for service 4).
#pragma once

#include <memory>

#include "core/model/account_record.h"
#include "core/session/im_session.h"
#include "core/session/session_host.h"
#include "core/session/settings_access.h"

namespace quillo {

// A Yahoo session on a network connection of the default loop; the signature of SessionFactory.
std::unique_ptr<ImSession> MakeYahooSession(SessionHost& host, AccountRecord& account,
                                            SettingsAccess& settings);

}  // namespace quillo
