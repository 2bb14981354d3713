/*
 * Builds a closure that turns an account of one service into an OscarSession and gives null for an
 * account of another service.
 */
#include "protocols/oscar/oscar_session_factory.h"

#include "protocols/oscar/oscar_session.h"

namespace quillo::oscar {

OscarSessionFactory MakeOscarSessionFactory(int32_t service, OscarLinkFactory links,
                                            platform::MainLoop& loop) {
    // The closure keeps only a reference to loop, so loop must outlive the factory.
    return [service, links = std::move(links), &loop](
               SessionHost& host, AccountRecord& account,
               SettingsAccess& settings) -> std::unique_ptr<ImSession> {
        if (account.protocol != service) return nullptr;
        return std::make_unique<OscarSession>(host, account, settings, links, loop);
    };
}

}  // namespace quillo::oscar
