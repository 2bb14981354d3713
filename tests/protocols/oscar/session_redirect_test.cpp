// Login replies that send the sign-in on to another server: the chain is bounded, and an address
// nobody can connect to ends the sign-in with an event.
#include <gtest/gtest.h>

#include <string>

#include "core/session/event_codes.h"
#include "core/session/redirect_budget.h"
#include "oscar_test_support.h"

namespace quillo::oscar::test {
namespace {

class OscarRedirect : public SessionFixture {
  protected:
    // Every server answers with a login reply that names yet another one.
    void FollowEndlessChain(int32_t service, StrView8 login) {
        Start(service, login, "secret");
        for (int i = 0; i <= RedirectBudget::kMaxRedirects; ++i) {
            links.last().Open();
            links.last().Receive(LoginReplyFrame("next" + std::to_string(i) + ".example:5190"));
        }
        EXPECT_EQ(links.links.size(), static_cast<size_t>(RedirectBudget::kMaxRedirects) + 1);
        EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectFailed);
        EXPECT_EQ(host.Events(ImEvent::RedirectLimit).size(), 1u);
    }
};

TEST_F(OscarRedirect, IcqChainOfLoginRepliesStopsAfterTenWithAnEvent) {
    FollowEndlessChain(kIcq, "123456");
}

TEST_F(OscarRedirect, AolChainOfLoginRepliesStopsAfterTenWithAnEvent) {
    FollowEndlessChain(kAol, "Some Name");
}

TEST_F(OscarRedirect, UnusableAddressEndsTheSignInWithAnEvent) {
    Start(kIcq, "123456", "secret");
    links.last().Open();
    links.last().Receive(Hello());
    links.last().Receive(LoginReplyFrame("main.example:0"));
    EXPECT_EQ(links.links.size(), 1u);
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectFailed);
    EXPECT_EQ(host.Events(ImEvent::RedirectUnusable).size(), 1u);
}

}  // namespace
}  // namespace quillo::oscar::test
