#include "protocols/yahoo/yahoo_net_link.h"

#include <memory>

namespace quillo {

// Byte-wise delivery: the receiver cuts the stream one byte at a time.
NetYahooLink::NetYahooLink(ConnectionListener& listener, platform::MainLoop& loop)
    : connection_(listener, 0, loop) {}

YahooLinkFactory NetYahooLinks(platform::MainLoop& loop) {
    return [&loop](ConnectionListener& listener) -> std::unique_ptr<YahooLink> {
        return std::make_unique<NetYahooLink>(listener, loop);
    };
}

}  // namespace quillo
