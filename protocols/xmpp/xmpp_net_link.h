// The session's connection over the networking layer.
#pragma once

#include "platform/main_loop.h"
#include "protocols/xmpp/xmpp_link.h"

namespace quillo::xmpp {

// Links that are net::Connection objects reporting on loop.
XmppLinkFactory NetLinkFactory(platform::MainLoop& loop = platform::DefaultLoop());

}  // namespace quillo::xmpp
