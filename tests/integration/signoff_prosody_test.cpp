// Signing off against the real server: the other user sees the account go offline with its own
// goodbye, not with the server's note of a broken connection.
#include <gtest/gtest.h>

#include "core/model/protocol_id.h"
#include "tests/integration/prosody_fixture.h"

namespace quillo::integration {
namespace {

TEST_F(ProsodyTest, StoppingASignedInServiceIsSeenAsAnOrderlyGoodbye) {
    ASSERT_TRUE(SignIn(Jabber("uma")));
    ASSERT_TRUE(SignIn(Google("val")));
    BecomeFriends("uma", "val");
    m_.manager().Stop(kJabber);
    EXPECT_TRUE(Await(kGoogleTalk, "contact 5 id=uma@localhost status=0 text=Logged out"));
}

}  // namespace
}  // namespace quillo::integration
