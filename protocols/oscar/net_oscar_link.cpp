/*
 * Fixes host and port when a link is built, so Connect needs no arguments, and supplies the
 * factory a session makes its links with.
 */
#include "protocols/oscar/net_oscar_link.h"

namespace quillo::oscar {

NetOscarLink::NetOscarLink(ConnectionListener& listener, StrView8 host, int32_t port,
                           platform::MainLoop& loop)
    : connection_(listener, 0, loop) {
    connection_.SetHost(host);
    connection_.SetPort(port);
}

OscarLinkFactory NetOscarLinks(platform::MainLoop& loop) {
    // The loop is captured by reference and must outlive the factory.
    return [&loop](ConnectionListener& listener, StrView8 host,
                   int32_t port) -> std::unique_ptr<OscarLink> {
        return std::make_unique<NetOscarLink>(listener, host, port, loop);
    };
}

}  // namespace quillo::oscar
