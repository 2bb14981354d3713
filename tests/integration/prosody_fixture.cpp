/*
 * Runs one Prosody for the whole test program and gives each test the means to sign in to it and
 * watch what happens. The user table feeds both sides: the server registers its entries at start,
 * and the account and contact builders look up the same entries for addresses and passwords. Tests
 * drive the messenger's manager and then wait for event lines, so sign-in comes first, then
 * friendship, then messages. Login checks rest on the server's log, counted before and after a
 * sign-in.
 */
#include "tests/integration/prosody_fixture.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "core/model/message_record.h"
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"

namespace quillo::integration {
namespace {

const std::vector<ProsodyUser> kUsers = {
    {"rosa", "rosa-pw"},
    {"tom", "tom-pw"},
    {"ann", "Ann's p\xC3\xA4ss <&>"},
    {"ben", "ben-pw"},
    {"cara", "cara-pw"},
    {"dan", "dan-pw"},
    {"gus", "gus-pw"},
    {"hal", "hal-pw"},
    {"ivy", "ivy-pw"},
    {"jo", std::string(35, 'J')},
    {"sam", "sam-pw"},
    {"ned", "ned-pw"},
    {"iris", "iris-pw"},
    {"otto", "otto-pw"},
    {"pat", "pat-pw"},
    {"quin", "quin-pw"},
    {"vic", "vic-pw"},
    {"wes", "wes-pw"},
    {"uma", "uma-pw"},
    {"val", "val-pw"},
    {"tia", "tia-pw"},
    {"ugo", "ugo-pw"},
    {"sid", "sid-pw"},
    {"sue", "sue-pw"},
    // Users of the host that also has the legacy login.
    {"leo", "leo-pw", ProsodyServer::kLegacyDomain},
    {"liz", "liz-pw", ProsodyServer::kLegacyDomain},
    {"lex", "lex-pw", ProsodyServer::kLegacyDomain},
    {"kim", "kim \xE2\x82\xAC <pw>", ProsodyServer::kLegacyDomain},
};

// Kept even when Start fails, so that Failure() and LogTail() can still be read; g_started holds
// the outcome separately.
std::unique_ptr<ProsodyServer> g_server;
bool g_started = false;

class ProsodyEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        g_server = std::make_unique<ProsodyServer>();
        g_started = g_server->Start(kUsers);
    }
    // Destroying the server stops it and removes its folder. SharedProsody() then returns null
    // although g_started stays true.
    void TearDown() override { g_server.reset(); }
};

// Registered during static initialisation, before the tests run. GoogleTest owns the object and
// deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProsodyEnvironment);

const ProsodyUser* UserOf(const std::string& user) {
    for (const ProsodyUser& u : kUsers)
        if (u.name == user) return &u;
    return nullptr;
}

// An unknown user gets an empty password rather than an error, so a mistyped name shows up only as
// a failed sign-in.
std::string PasswordOf(const std::string& user) {
    const ProsodyUser* u = UserOf(user);
    return u != nullptr ? u->password : std::string();
}

// The form in which events are awaited: service 5 and "offline" give "5: offline".
std::string Line(int32_t service, const std::string& event) {
    return std::to_string(service) + ": " + event;
}

}  // namespace

ProsodyServer* SharedProsody() { return g_started ? g_server.get() : nullptr; }

std::string Address(const std::string& user) {
    const ProsodyUser* u = UserOf(user);
    return user + "@" + (u != nullptr ? u->domain : std::string(ProsodyServer::kDomain));
}

void PrintTo(const LoginMarks& marks, std::ostream* out) {
    *out << "{starttls " << marks.starttls << ", sasl challenges " << marks.sasl_challenges
         << ", legacy logins " << marks.legacy_logins << "}";
}

// Totals since the server started, across all tests, so only the difference of two readings says
// anything about one sign-in. All pieces must stand on the same log line, and "Sending[" leaves
// out what clients sent.
LoginMarks CurrentLoginMarks() {
    LoginMarks marks;
    if (g_server == nullptr) return marks;
    marks.starttls = g_server->CountLogLines({"Sending[", "<proceed "});
    marks.sasl_challenges = g_server->CountLogLines({"Sending[", "<challenge "});
    marks.legacy_logins = g_server->CountLogLines({"Sending[", "<iq ", "'QuilloPreauth'"});
    return marks;
}

// Port 0 selects the server's own client port, which needs g_server to exist; the fixture's SetUp
// has checked that before a test body runs.
AccountRecord Jabber(const std::string& user, uint16_t port) {
    return AccountRecord(kJabber, "127.0.0.1", port != 0 ? port : g_server->PlainPort(),
                         Address(user), PasswordOf(user), kStatusOnline, 3);
}

AccountRecord Google(const std::string& user) {
    AccountRecord account(kGoogleTalk, "localhost", g_server->TlsPort(), Address(user),
                          PasswordOf(user), kStatusOnline, 3);
    account.secure = 1;
    return account;
}

ContactRecord Contact(int32_t service, const std::string& user, StrView8 name, StrView8 group) {
    ContactRecord c(service);
    c.id = StrView8(Address(user));
    c.name = name;
    c.group = group;
    return c;
}

void ProsodyTest::SetUp() {
    // A fatal failure here makes GoogleTest skip the test body, so tests may use the server
    // without checking it.
    ASSERT_NE(SharedProsody(), nullptr)
        << (g_server ? g_server->Failure() : std::string("no server"));
}

void ProsodyTest::TearDown() {
    if (HasFailure() && g_server)
        std::cerr << "events not taken:" << m_.Pending() << "\n" << g_server->LogTail() << "\n";
}

::testing::AssertionResult ProsodyTest::Await(int32_t service, const std::string& event) {
    if (m_.Await(Line(service, event))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no \"" << Line(service, event) << "\"; pending:" << m_.Pending();
}

::testing::AssertionResult ProsodyTest::SignIn(const AccountRecord& account) {
    m_.manager().Start(account);
    const std::string self = account.login.ToStd();
    ::testing::AssertionResult signed_in =
        Await(account.protocol, "contact 8 id=" + self + " status=0");
    if (!signed_in) return signed_in;
    // The server echoes the presence announced after the roster: from then on the account is
    // available and receives what others send it.
    return Await(account.protocol, "contact 5 id=" + self + " status=1 text=Logged in");
}

::testing::AssertionResult ProsodyTest::SignInWith(const AccountRecord& account,
                                                   LoginMarks expected) {
    // Read before SignIn starts. With {2, 1, 1} before and {3, 2, 1} after, the difference is {1,
    // 1, 0}: one STARTTLS, one challenge, no legacy login. Another login running meanwhile would
    // be counted too.
    const LoginMarks before = CurrentLoginMarks();
    ::testing::AssertionResult signed_in = SignIn(account);
    if (!signed_in) return signed_in;
    const LoginMarks seen = CurrentLoginMarks() - before;
    if (seen == expected) return ::testing::AssertionSuccess();
    std::ostringstream text;
    PrintTo(seen, &text);
    text << " instead of ";
    PrintTo(expected, &text);
    return ::testing::AssertionFailure() << "login steps " << text.str();
}

// Both users must already be signed in, the first on Jabber and the second on Google Talk. A
// failed ASSERT leaves only this function; the calling test goes on.
void ProsodyTest::BecomeFriends(const std::string& jabber_user, const std::string& google_user) {
    const std::string jabber_id = Address(jabber_user);
    const std::string google_id = Address(google_user);
    m_.manager().AddContact(Contact(kJabber, google_user));
    ASSERT_TRUE(Await(kJabber, "contact 2 id=" + google_id + " status=0"));
    ASSERT_TRUE(Await(kGoogleTalk, "contact 12 id=" + jabber_id + " status=1"));
    // The grant is sent from the Google Talk side and names the Jabber user whose request it
    // answers.
    ContactRecord grant = Contact(kGoogleTalk, jabber_user);
    grant.code = ImEvent::AuthorisationGrant;
    m_.manager().AnswerAuthorisation(grant);
    ASSERT_TRUE(Await(kJabber, "contact 15 id=" + google_id + " status=1"));
    ASSERT_TRUE(Await(kJabber, "contact 5 id=" + google_id + " status=1 text=Logged in"));

    // The same exchange in reverse. The first half lets only the Jabber user see the other's
    // presence.
    m_.manager().AddContact(Contact(kGoogleTalk, jabber_user));
    ASSERT_TRUE(Await(kGoogleTalk, "contact 2 id=" + jabber_id + " status=0"));
    ASSERT_TRUE(Await(kJabber, "contact 12 id=" + google_id + " status=1"));
    grant = Contact(kJabber, google_user);
    grant.code = ImEvent::AuthorisationGrant;
    m_.manager().AnswerAuthorisation(grant);
    ASSERT_TRUE(Await(kGoogleTalk, "contact 15 id=" + jabber_id + " status=1"));
    ASSERT_TRUE(Await(kGoogleTalk, "contact 5 id=" + jabber_id + " status=1 text=Logged in"));
}

// Returns without waiting for delivery; the caller awaits the message on the recipient's service.
void ProsodyTest::Send(int32_t service, const std::string& to, const std::string& text) {
    MessageRecord message(Contact(service, to));
    message.SetText(text);
    m_.manager().SendMessage(message);
}

}  // namespace quillo::integration
