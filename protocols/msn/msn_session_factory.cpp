#include "protocols/msn/msn_session_factory.h"

#include <algorithm>

#include "protocols/msn/msn_net_network.h"
#include "protocols/msn/msn_session.h"

namespace quillo::msn {

MsnSessionFactory MakeMsnSessionFactory(platform::MainLoop& loop) {
    return [&loop](SessionHost& host, AccountRecord& account,
                   SettingsAccess& settings) -> std::unique_ptr<ImSession> {
        StrBuf8<255> passport_host;
        settings.GetText(kPassportHostKey, passport_host);
        // A day at most: the value only guards against a server that never finishes.
        const int64_t seconds = std::clamp<int64_t>(settings.GetInt(kPassportTimeoutKey), 0, 86400);
        return std::make_unique<MsnSession>(
            host, account, std::make_unique<NetMsnNetwork>(loop, passport_host, seconds * 1000));
    };
}

}  // namespace quillo::msn
