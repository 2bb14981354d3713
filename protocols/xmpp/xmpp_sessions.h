// The two XMPP services as the session manager builds them.
#pragma once

#include <memory>

#include "core/session_manager/session_manager.h"
#include "net/srv_lookup.h"
#include "platform/main_loop.h"

namespace quillo::xmpp {

// Builds an XMPP session for the account's service (Jabber or Google Talk) whose connection
// reports on loop and whose messages are stamped with the loop's clock. Servers are found with
// resolver (null: the system's; tests serve records of their own).
SessionFactory XmppSessionFactory(platform::MainLoop& loop = platform::DefaultLoop(),
                                  const std::shared_ptr<net::SrvResolver>& resolver = nullptr);

// Registers that factory for Jabber (5) and Google Talk (6).
void RegisterXmppSessions(SessionManager& manager,
                          platform::MainLoop& loop = platform::DefaultLoop(),
                          const std::shared_ptr<net::SrvResolver>& resolver = nullptr);

}  // namespace quillo::xmpp
