/*
 * Ties the session class to the network link factory in one place, so callers need only the
 * ImSession interface.
 */
#include "protocols/yahoo/yahoo_session_factory.h"

#include "protocols/yahoo/yahoo_net_link.h"
#include "protocols/yahoo/yahoo_session.h"

namespace quillo {

std::unique_ptr<ImSession> MakeYahooSession(SessionHost& host, AccountRecord& account,
                                            SettingsAccess& settings) {
    return std::make_unique<YahooSession>(host, account, settings, NetYahooLinks());
}

}  // namespace quillo
