/*
 * Connects each service number to the code that makes its sessions. ICQ and AOL share the OSCAR
 * factory maker, each with its own number, while the XMPP part receives the manager and does its
 * own registering.
 */
#include "apps/session_factories.h"

#include "core/model/protocol_id.h"
#include "protocols/msn/msn_session_factory.h"
#include "protocols/oscar/net_oscar_link.h"
#include "protocols/oscar/oscar_session_factory.h"
#include "protocols/xmpp/xmpp_sessions.h"
#include "protocols/yahoo/yahoo_session_factory.h"

namespace quillo {

void RegisterSessionFactories(SessionManager& manager) {
    for (int32_t service : {kIcq, kAol})
        manager.RegisterFactory(service,
                                oscar::MakeOscarSessionFactory(service, oscar::NetOscarLinks()));
    manager.RegisterFactory(kMsn, msn::MakeMsnSessionFactory());
    manager.RegisterFactory(kYahoo, MakeYahooSession);
    xmpp::RegisterXmppSessions(manager);
}

}  // namespace quillo
