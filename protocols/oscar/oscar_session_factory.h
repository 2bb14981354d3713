// Making OSCAR sessions for the session manager, which registers one factory per service.
#pragma once

#include <functional>
#include <memory>

#include "core/session/im_session.h"
#include "core/session/settings_access.h"
#include "platform/main_loop.h"
#include "protocols/oscar/oscar_link.h"

namespace quillo::oscar {

// Same shape as the session manager's SessionFactory.
using OscarSessionFactory =
    std::function<std::unique_ptr<ImSession>(SessionHost&, AccountRecord&, SettingsAccess&)>;

// A factory for ICQ or AOL accounts (service kIcq or kAol) whose sessions connect through links.
OscarSessionFactory MakeOscarSessionFactory(int32_t service, OscarLinkFactory links,
                                            platform::MainLoop& loop = platform::DefaultLoop());

}  // namespace quillo::oscar
