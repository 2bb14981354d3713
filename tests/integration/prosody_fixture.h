// The one Prosody of the test program (started before the first test, stopped after the last),
// its test users, account records that point at it, and a fixture with a messenger core.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/model/account_record.h"
#include "core/model/contact_record.h"
#include "tests/integration/messenger.h"
#include "tests/integration/prosody_server.h"

namespace quillo::integration {

// Null when the server could not be started (the fixture then fails every test with the reason).
ProsodyServer* SharedProsody();

// Accounts of the registered users: Jabber on the plain port (or another port, such as a relay's),
// Google Talk on the direct-TLS port with host "localhost".
AccountRecord Jabber(const std::string& user, uint16_t port = 0);
AccountRecord Google(const std::string& user);
ContactRecord Contact(int32_t service, const std::string& user, StrView8 name = {},
                      StrView8 group = {});

class ProsodyTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Waits for the event of the service; the failure lists the events that did arrive.
    ::testing::AssertionResult Await(int32_t service, const std::string& event);
    // Starts the account and waits until it is signed in and available (its status is online).
    ::testing::AssertionResult SignIn(const AccountRecord& account);
    // Each side adds the other and grants the other's request; both then see each other online.
    void BecomeFriends(const std::string& jabber_user, const std::string& google_user);
    void Send(int32_t service, const std::string& to, const std::string& text);

    Messenger m_;
};

}  // namespace quillo::integration
