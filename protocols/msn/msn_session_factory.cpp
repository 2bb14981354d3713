#include "protocols/msn/msn_session_factory.h"

#include "protocols/msn/msn_net_network.h"
#include "protocols/msn/msn_session.h"

namespace quillo::msn {

MsnSessionFactory MakeMsnSessionFactory(platform::MainLoop& loop) {
    return [&loop](SessionHost& host, AccountRecord& account,
                   SettingsAccess& settings) -> std::unique_ptr<ImSession> {
        StrBuf8<255> passport_host;
        settings.GetText(kPassportHostKey, passport_host);
        return std::make_unique<MsnSession>(host, account,
                                            std::make_unique<NetMsnNetwork>(loop, passport_host));
    };
}

}  // namespace quillo::msn
