// The session's connection over the networking layer.
#pragma once

#include <memory>

#include "net/srv_lookup.h"
#include "platform/main_loop.h"
#include "protocols/xmpp/xmpp_link.h"

namespace quillo::xmpp {

// Links that are net::Connection objects reporting on loop. A discovered target's servers are
// looked up with resolver on the connection's worker thread (null: the system's resolver) and
// ordered with random (empty: DefaultSrvRandom); both are shared with threads that may outlive
// the link, and called from any of them.
XmppLinkFactory NetLinkFactory(platform::MainLoop& loop = platform::DefaultLoop(),
                               std::shared_ptr<net::SrvResolver> resolver = nullptr,
                               net::SrvRandom random = {});

}  // namespace quillo::xmpp
