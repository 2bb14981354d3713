/*
 * Opens loopback TCP listeners for test servers. The port that refuses connections comes from
 * opening such a listener and closing it again, so both functions share one setup path.
 */
#include "tests/peers/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillo::peers {

int ListenOnLoopback(uint16_t& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address asks for port 0, so bind chooses one; getsockname then overwrites address
    // with the real port, read below.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

uint16_t RefusingLoopbackPort() {
    uint16_t port = 0;
    const int fd = ListenOnLoopback(port);
    if (fd < 0) return 0;
    close(fd);
    return port;
}

}  // namespace quillo::peers
