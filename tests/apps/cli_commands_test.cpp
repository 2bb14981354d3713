// The client's commands against a session manager with scripted sessions.
#include "apps/cli/cli_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/cli/cli_event_sink.h"
#include "tests/core/session_manager_fakes.h"

namespace quillo::cli {
namespace {

using quillo::testing::SessionManagerTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Puts a CliCommands and an event sink on top of the base fixture's manager, settings and log.
// Both print into out, so a test sees a command's own replies and the events it causes in one
// sequence, while log shows what reached the sessions.
class CliCommandsTest : public SessionManagerTest {
  protected:
    CliCommandsTest() {
        manager.SetUi(&sink);
        // With a complete account saved for every service, a start needs no further setup; tests
        // that want a gap overwrite one entry.
        for (int32_t service = kFirstService; service <= kLastService; ++service)
            settings.accounts[service] = Complete(service);
    }

    // Runs the lines and returns what they printed.
    std::vector<std::string> Run(std::initializer_list<std::string_view> lines) {
        // Clearing first makes the result belong to these lines alone. Events raised directly by a
        // test land in out as well, and are lost at the next Run unless read before it.
        out.clear();
        for (std::string_view line : lines) commands.Execute(line);
        return out;
    }

    // Declared ahead of sink and commands, whose callbacks write to these vectors: members are
    // destroyed in reverse order, so the vectors outlive the callbacks.
    std::vector<std::string> out;
    std::vector<int32_t> pumped;
    CliEventSink sink{[this](std::string_view line) { out.emplace_back(line); }};
    // The last callback stands in for the event loop: it notes the requested milliseconds and
    // returns at once, so no test really waits.
    CliCommands commands{manager, settings,
                         [this](std::string_view line) { out.emplace_back(line); },
                         [this](int32_t ms) { pumped.push_back(ms); }};
};

TEST_F(CliCommandsTest, StartingAnIncompleteAccountPrintsItIncompleteWithoutThePassword) {
    AccountRecord no_login(kJabber, "jabber.example", 5222, "", "secret", 1, 10);
    settings.accounts[kJabber] = no_login;
    const std::vector<std::string> printed = Run({"start jabber"});
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_THAT(printed[0], HasSubstr("\"code\": 32, \"service\": 5"));
    EXPECT_THAT(printed[0], HasSubstr("\"host\": \"jabber.example\""));
    EXPECT_THAT(printed[0], ::testing::Not(HasSubstr("secret")));
    EXPECT_FALSE(manager.IsRunning(kJabber));
}

// Service 3 is MSN, and the upper-case GOOGLE shows that names match regardless of case. The login
// read back from the manager must come from the saved account, since the command gave just the
// service.
TEST_F(CliCommandsTest, StartTakesTheSavedAccountByNumberOrName) {
    EXPECT_THAT(Run({"start 3"}), ElementsAre("{\"service\": 3, \"state\": \"connecting\"}"));
    EXPECT_THAT(Run({"start GOOGLE"}), ElementsAre("{\"service\": 6, \"state\": \"connecting\"}"));
    EXPECT_TRUE(manager.IsRunning(kMsn));
    EXPECT_EQ(manager.Account(kGoogleTalk)->login.ToStd(), "login");
}

// The second manager is given no sessions, so the saved Yahoo account is complete but nothing can
// run it. Execute is called directly because Run is tied to the fixture's own commands object.
TEST_F(CliCommandsTest, StartWithoutASessionForTheServiceSaysSo) {
    SessionManager bare(settings, timers);
    CliCommands bare_commands(
        bare, settings, [this](std::string_view l) { out.emplace_back(l); }, [](int32_t) {});
    bare_commands.Execute("start yahoo");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0],
              "{\"error\": \"cannot start Yahoo: this program has no Yahoo session built in\"}");
}

// MSN runs throughout, so lines that name it fail for their own mistake and not because the
// service is stopped. "stop jabber" and "block icq x" are the opposite case: they name services
// this test never starts.
TEST_F(CliCommandsTest, BadCommandsPrintOneErrorAndChangeNothing) {
    manager.Start(Complete(kMsn));
    // Drops whatever the start logged, so that an empty log at the end speaks for the commands
    // alone.
    log.clear();
    for (std::string_view line : {"bogus",
                                  "start",
                                  "start foo",
                                  "start 7",
                                  "start 0",
                                  "stop jabber",
                                  "stop msn now",
                                  "status msn",
                                  "status msn x",
                                  "status msn 7",
                                  "send",
                                  "send msn",
                                  "send \"unterminated",
                                  "add msn a b c d",
                                  "rename",
                                  "authorize msn bob maybe",
                                  "authorize msn bob",
                                  "wait",
                                  "wait -1",
                                  "wait 10 20",
                                  "contacts 9",
                                  "quit now",
                                  "block icq x",
                                  "add msn \"bad\tid\"",
                                  "send msn \"a\\\"b"}) {
        // Names the offending line in a failure message, which the loop would otherwise hide.
        SCOPED_TRACE(std::string(line));
        const std::vector<std::string> printed = Run({line});
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_THAT(printed[0], ::testing::StartsWith("{\"error\": \""));
    }
    // An error line alone would not prove that nothing happened. The empty log shows that no
    // session was called, the empty pumped that no bad wait ran, and the running MSN session that
    // "stop msn now" was refused whole instead of obeyed with the extra word ignored.
    EXPECT_THAT(log, IsEmpty());
    EXPECT_THAT(pumped, IsEmpty());
    EXPECT_TRUE(manager.IsRunning(kMsn));
}

// Each text is one byte over its limit: 81 against 80 for an id, 101 against 100 for a name, 256
// against 255 for a status text. The empty log shows that they are refused, not cut to fit and
// sent.
TEST_F(CliCommandsTest, FieldsLongerThanTheRecordsHoldAreRefused) {
    manager.Start(Complete(kMsn));
    log.clear();
    const std::string long_id(81, 'i');
    const std::string long_name(101, 'n');
    EXPECT_THAT(Run({"add msn " + long_id}),
                ElementsAre(HasSubstr("the id is longer than 80 bytes")));
    EXPECT_THAT(Run({"rename msn bob " + long_name}), ElementsAre(HasSubstr("longer than 100")));
    EXPECT_THAT(Run({"status msn 1 " + std::string(256, 's')}),
                ElementsAre(HasSubstr("longer than 255")));
    EXPECT_THAT(log, IsEmpty());
}

// Texts go to services and servers that take UTF-8 only; a NUL or another control character in
// a message would end an XMPP stream.
TEST_F(CliCommandsTest, TextsThatAreNotUtf8OrHoldControlCharactersAreRefused) {
    manager.Start(Complete(kMsn));
    log.clear();
    // The NUL is added as a character because a string built from a literal would stop at it. The
    // literals with \x01 and \xff are split before the "b", as a hex escape takes in all hex
    // digits that follow and would swallow that letter.
    for (const std::string& line : {
             std::string("send msn bob a") + '\0' + "b",
             std::string("send msn bob a\x01"
                         "b"),
             std::string("send msn bob caf\xe9"),           // Latin-1, not UTF-8
             std::string("send msn bob \xc0\x80"),          // an overlong NUL
             std::string("send msn bob \xed\xa0\x80"),      // a surrogate half
             std::string("send msn bob \xf4\x90\x80\x80"),  // beyond U+10FFFF
             std::string("send msn bob cut \xe2\x82"),
             std::string("status msn 1 \xff"),
             std::string("add msn bob \xc3"),
             std::string("rename msn bob \xfe"),
             std::string("remove msn b\xff"
                         "b"),
         }) {
        SCOPED_TRACE(line);
        const std::vector<std::string> printed = Run({line});
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_THAT(printed[0], ::testing::StartsWith("{\"error\": \""));
    }
    EXPECT_THAT(log, IsEmpty());
    // The counterpart to the refusals: a tab, a two-byte and a four-byte character pass unchanged.
    // A tab is fine in a message, though the bad commands above include an id refused for holding
    // one.
    EXPECT_THAT(Run({"send msn bob caf\xc3\xa9\tand \xf0\x9f\x98\x80"}), IsEmpty());
    EXPECT_THAT(log, ElementsAre("3:send bob caf\xc3\xa9\tand \xf0\x9f\x98\x80"));
}

// Run discards what Execute returns, so quit is checked through Execute itself; the second call
// shows that spaces around the word do not matter.
TEST_F(CliCommandsTest, BlankAndCommentLinesAreSkipped) {
    EXPECT_THAT(Run({"", "   ", "# a note"}), IsEmpty());
    EXPECT_EQ(commands.Execute("quit"), CliCommands::Outcome::kQuit);
    EXPECT_EQ(commands.Execute("  quit  "), CliCommands::Outcome::kQuit);
}

// A log entry is the service number, the call and its arguments, so "msn" and "3" both give "3:".
// Unquoted words at the end of a line form one text, as in "Bobby Tables"; quotes group an id with
// a space in it and are stripped. The answers yes and no reach the session as 13 and 14.
TEST_F(CliCommandsTest, ContactCommandsReachTheSession) {
    manager.Start(Complete(kMsn));
    log.clear();
    const std::vector<std::string> printed =
        Run({"send msn bob@example.com hello there", "add 3 ann@example.com \"Ann Smith\" Friends",
             "add msn cy@example.com", "rename msn bob@example.com Bobby Tables",
             "remove msn bob@example.com", "block msn bob@example.com",
             "unblock msn bob@example.com", "authorize msn bob@example.com yes",
             "authorize msn eve@example.com no", "send msn \"x y\" \"quoted text\""});
    // Commands the session accepts print nothing of their own; silence is success.
    EXPECT_THAT(printed, IsEmpty());
    EXPECT_THAT(log, ElementsAre("3:send bob@example.com hello there", "3:add ann@example.com",
                                 "3:add cy@example.com", "3:rename bob@example.com Bobby Tables",
                                 "3:remove bob@example.com", "3:block bob@example.com",
                                 "3:unblock bob@example.com", "3:answer bob@example.com 13",
                                 "3:answer eve@example.com 14", "3:send x y quoted text"));
}

// A missing last field and a quoted empty one both get past the parser, and the manager answers
// with an event: 33 for a message without text, 34 for one without a recipient, 39 for a rename
// without a name, 37 for a removal without an id. None of them reaches the session.
TEST_F(CliCommandsTest, EmptyFieldsAreReportedByTheManager) {
    manager.Start(Complete(kMsn));
    log.clear();
    EXPECT_THAT(Run({"send msn bob@example.com"}), ElementsAre(HasSubstr("\"code\": 33")));
    EXPECT_THAT(Run({"send msn \"\" hi"}), ElementsAre(HasSubstr("\"code\": 34")));
    EXPECT_THAT(Run({"rename msn bob@example.com"}), ElementsAre(HasSubstr("\"code\": 39")));
    EXPECT_THAT(Run({"remove msn \"\""}), ElementsAre(HasSubstr("\"code\": 37")));
    EXPECT_THAT(log, IsEmpty());
}

// No service is started here. The error uses the display name, so "google" comes back as "Google
// Talk".
TEST_F(CliCommandsTest, CommandsForAStoppedServiceSayItIsNotRunning) {
    EXPECT_THAT(Run({"send jabber bob hi"}), ElementsAre("{\"error\": \"Jabber is not running\"}"));
    EXPECT_THAT(Run({"add google x"}), ElementsAre("{\"error\": \"Google Talk is not running\"}"));
}

// One command has three effects, depending on state and code: it starts a stopped service with
// that status and text, changes a running one, and stops it when the code is 0.
TEST_F(CliCommandsTest, StatusStartsChangesOrStops) {
    EXPECT_THAT(Run({"status icq 5 out for lunch"}),
                ElementsAre("{\"service\": 1, \"state\": \"connecting\"}"));
    EXPECT_EQ(manager.Account(kIcq)->status, kStatusAway);
    EXPECT_EQ(manager.Account(kIcq)->status_text.ToStd(), "out for lunch");
    log.clear();
    Run({"status icq 2"});
    // A single entry shows that the running session was told of the change and not restarted.
    EXPECT_THAT(log, ElementsAre("1:status 2"));
    const std::vector<std::string> printed = Run({"status icq 0"});
    EXPECT_FALSE(manager.IsRunning(kIcq));
    // Stopping prints two lines in this order: the event with code 11, then the new state.
    EXPECT_THAT(printed,
                ElementsAre(HasSubstr("\"code\": 11"), "{\"service\": 1, \"state\": \"offline\"}"));
}

TEST_F(CliCommandsTest, EventsPrintTheirRecordsFields) {
    manager.Start(Complete(kMsn));
    out.clear();
    ContactRecord bob(kMsn);
    bob.code = ImEvent::ContactAdded;
    bob.id = "bob@example.com";
    bob.name = "Bob \"B\"";
    bob.group = "Work";
    bob.status_text = u"caf\u00e9";
    bob.blocked = 1;
    Session(kMsn)->Raise(bob);
    MessageRecord message(bob);
    message.code = ImEvent::Message;
    message.SetText("line1\nline2");
    Session(kMsn)->Raise(message);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_THAT(out[0], ::testing::StartsWith(
                            "{\"code\": 2, \"service\": 3, \"id\": \"bob@example.com\", "
                            "\"name\": \"Bob \\\"B\\\"\", \"group\": \"Work\", \"ref\": \"\", "
                            "\"status\": 0, \"status_text\": \"caf\xc3\xa9\", \"blocked\": 1"));
    EXPECT_THAT(out[1],
                ::testing::StartsWith("{\"code\": 4, \"service\": 3, \"text\": \"line1\\nline2\""));
    EXPECT_THAT(out[1], HasSubstr("\"id\": \"bob@example.com\""));
    EXPECT_THAT(out[1], HasSubstr("\"group\": \"Work\""));
}

TEST_F(CliCommandsTest, ContactsListsWhatTheSessionsReported) {
    manager.Start(Complete(kMsn));
    manager.Start(Complete(kIcq));
    Session(kMsn)->RaiseContact(ImEvent::ContactAdded, "bob@example.com", "Bob");
    Session(kIcq)->RaiseContact(ImEvent::ContactAdded, "12345", "Icq");
    EXPECT_THAT(Run({"contacts icq"}),
                ElementsAre(::testing::AllOf(
                    ::testing::StartsWith("{\"contacts\": [{\"service\": 1, \"id\": \"12345\""),
                    ::testing::EndsWith("}], \"count\": 1}"))));
    const std::vector<std::string> all = Run({"contacts"});
    ASSERT_EQ(all.size(), 1u);
    EXPECT_THAT(all[0], HasSubstr("bob@example.com"));
    EXPECT_THAT(all[0], HasSubstr("\"count\": 2}"));
    EXPECT_THAT(Run({"contacts jabber"}), ElementsAre("{\"contacts\": [], \"count\": 0}"));
}

TEST_F(CliCommandsTest, CommandsAboutAListedContactCarryItsStoredFields) {
    manager.Start(Complete(kAol));
    ContactRecord listed(kAol);
    listed.code = ImEvent::ContactAdded;
    listed.id = "pal";
    listed.name = "Pal";
    listed.item_id = "42";
    Session(kAol)->Raise(listed);
    log.clear();
    Run({"rename aol pal New Pal", "remove aol pal"});
    EXPECT_THAT(log, ElementsAre("2:rename pal New Pal", "2:remove pal"));
    EXPECT_EQ(Session(kAol)->last_contact.item_id.ToStd(), "42");
    EXPECT_EQ(Session(kAol)->last_contact.name.ToStd(), "Pal");  // removal sends the stored copy
}

// Zero is the lowest wait accepted and still pumps once; "wait -1" is among the bad commands
// above.
TEST_F(CliCommandsTest, WaitPumpsTheLoop) {
    EXPECT_THAT(Run({"wait 250", "wait 0"}), IsEmpty());
    EXPECT_THAT(pumped, ElementsAre(250, 0));
}

}  // namespace
}  // namespace quillo::cli
