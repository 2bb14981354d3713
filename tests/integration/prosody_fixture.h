// The one Prosody of the test program (started before the first test, stopped after the last),
// its test users, account records that point at it, and a fixture with a messenger core.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/model/account_record.h"
#include "core/model/contact_record.h"
#include "tests/integration/messenger.h"
#include "tests/integration/prosody_server.h"

namespace quillo::integration {

// Null when the server could not be started (the fixture then fails every test with the reason).
ProsodyServer* SharedProsody();

// The address of a registered user: the name at its host.
std::string Address(const std::string& user);
// Accounts of the registered users: Jabber on the client port, which offers STARTTLS (or another
// port, such as a relay's), with host 127.0.0.1; Google Talk on the direct-TLS port with host
// "localhost".
AccountRecord Jabber(const std::string& user, uint16_t port = 0);
AccountRecord Google(const std::string& user);
ContactRecord Contact(int32_t service, const std::string& user, StrView8 name = {},
                      StrView8 group = {});

// What the server has sent so far that marks each way of logging in, counted in its log.
struct LoginMarks {
    int starttls = 0;         // <proceed/>
    int sasl_challenges = 0;  // SCRAM's challenge
    int legacy_logins = 0;    // answers to the pre-login query

    LoginMarks operator-(const LoginMarks& earlier) const {
        return {starttls - earlier.starttls, sasl_challenges - earlier.sasl_challenges,
                legacy_logins - earlier.legacy_logins};
    }
    bool operator==(const LoginMarks&) const = default;
};
void PrintTo(const LoginMarks& marks, std::ostream* out);
LoginMarks CurrentLoginMarks();

class ProsodyTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Waits for the event of the service; the failure lists the events that did arrive.
    ::testing::AssertionResult Await(int32_t service, const std::string& event);
    // Starts the account and waits until it is signed in and available (its status is online).
    ::testing::AssertionResult SignIn(const AccountRecord& account);
    // SignIn, and the server's log shows the login steps expected (STARTTLS, SCRAM, legacy).
    ::testing::AssertionResult SignInWith(const AccountRecord& account, LoginMarks expected);
    // Each side adds the other and grants the other's request; both then see each other online.
    void BecomeFriends(const std::string& jabber_user, const std::string& google_user);
    void Send(int32_t service, const std::string& to, const std::string& text);

    Messenger m_;
};

}  // namespace quillo::integration
