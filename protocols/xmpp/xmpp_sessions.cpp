/*
 * Supplies the session manager with one factory function, registered under both service numbers,
 * that turns an account record and its settings into a ready XmppSession.
 */
#include "protocols/xmpp/xmpp_sessions.h"

#include <memory>

#include "core/model/protocol_id.h"
#include "protocols/xmpp/xmpp_net_link.h"
#include "protocols/xmpp/xmpp_session.h"
#include "protocols/xmpp/xmpp_settings.h"

namespace quillo::xmpp {

SessionFactory XmppSessionFactory(platform::MainLoop& loop,
                                  const std::shared_ptr<net::SrvResolver>& resolver) {
    // The factory holds loop by reference and resolver by shared ownership, so the loop must
    // outlive the factory and its copies.
    return [&loop, resolver](SessionHost& host, AccountRecord& account,
                             SettingsAccess& settings) -> std::unique_ptr<ImSession> {
        if (account.protocol != kJabber && account.protocol != kGoogleTalk) return nullptr;
        XmppSessionOptions options;
        // Only the value 1 permits it; a stored 2 refuses just as 0 does.
        options.allow_unencrypted = settings.GetInt(AllowUnencryptedKey(account.protocol)) == 1;
        return std::make_unique<XmppSession>(host, account, NetLinkFactory(loop, resolver),
                                             loop.clock(), options);
    };
}

void RegisterXmppSessions(SessionManager& manager, platform::MainLoop& loop,
                          const std::shared_ptr<net::SrvResolver>& resolver) {
    manager.RegisterFactory(kJabber, XmppSessionFactory(loop, resolver));
    manager.RegisterFactory(kGoogleTalk, XmppSessionFactory(loop, resolver));
}

}  // namespace quillo::xmpp
