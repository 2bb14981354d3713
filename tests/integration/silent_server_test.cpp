// A server that takes the connection and never says a word: past the sign-in deadline the
// attempt counts as a lost connection, the user is told which step timed out, and the manager
// connects again within the account's budget.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/model/protocol_id.h"
#include "core/session_manager/session_manager.h"
#include "tests/integration/messenger.h"

namespace quillo::integration {
namespace {

// Listens on 127.0.0.1; the system completes the connections, nobody ever reads or writes.
class SilentListener {
  public:
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() {
        if (fd_ >= 0) close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    uint16_t Port() const { return port_; }

  private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

TEST(SilentServerTest, ASignInPastItsDeadlineIsRetriedAndNamed) {
    SilentListener server;
    ASSERT_NE(server.Port(), 0);
    Messenger m;
    m.manager().Start(
        AccountRecord(kJabber, "127.0.0.1", server.Port(), "me@localhost", "pw", kStatusOnline, 1));
    ASSERT_TRUE(m.Await("5: starting"));
    // The manager's clock passes the default minute; the tick after it ends the attempt.
    m.AdvanceTimers(SessionManager::kDefaultSignInDeadlineMs + 100);
    m.AdvanceTimers(SessionManager::kIntervalMs + 100);
    EXPECT_TRUE(m.Await("5: fault 131 signing in at 127.0.0.1:" + std::to_string(server.Port()) +
                        " timed out"));
    EXPECT_TRUE(m.Await("5: starting"));
    ASSERT_NE(m.manager().Account(kJabber), nullptr);
    EXPECT_EQ(m.manager().Account(kJabber)->attempts_left, 0);
}

}  // namespace
}  // namespace quillo::integration
