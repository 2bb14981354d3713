// The session over real loopback connections (plain and TLS) against the scripted XMPP server,
// which checks every byte the client writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "platform/main_loop.h"
#include "protocols/xmpp/xmpp_net_link.h"
#include "protocols/xmpp/xmpp_session.h"
#include "tests/peers/scripted_server.h"
#include "tests/peers/test_certificate_authority.h"
#include "tests/peers/xmpp_peer.h"
#include "tests/protocols/xmpp/net_session_fixture.h"

namespace quillo::xmpp {
namespace {

using peers::PeerConnection;
using peers::ScriptedServer;
using peers::TestCertificateAuthority;
using peers::XmppPeer;
using testing::Contact;
using testing::kWaitMs;
using testing::NetSessionTest;
namespace client = peers::xmpp_client;

// The script is one && chain, so the first step that fails ends it and makes the closing Finish()
// check fail. The ids add_0, add_1 and rem_2 show that additions and removals share one counter,
// which makes the order of the calls below part of the expected bytes.
TEST_F(NetSessionTest, JabberLoginAndRosterChangesByteForByte) {
    const std::string stream_id = "3f1c9a";
    ScriptedServer server;
    server.Serve([&](PeerConnection& c) {
        XmppPeer peer(c);
        return peer.OpenStream("example.com", stream_id) && peer.AnswerPreLogin("me", true, true) &&
               peer.AnswerLogin("example.com", "me",
                                "<digest>" + XmppPeer::Digest(stream_id, "secret") + "</digest>",
                                true) &&
               peer.AnswerRoster(
                   "<item jid='ann@example.com' name='Ann'><group>Friends</group></item>") &&
               peer.Expect("<presence><show>away</show><priority>5</priority></presence>") &&
               peer.Expect(client::RosterAdd("add_0", "Bob", "bob@example.com", "Work")) &&
               peer.Expect(client::RosterAdd("add_1", "", "cy@example.com", "")) &&
               peer.Expect(client::RosterRemove("rem_2", "ann@example.com")) &&
               peer.Send("<iq type='result' id='add_0'/>") &&
               peer.Expect(client::Subscribe("bob@example.com")) &&
               peer.Send(
                   "<message from='ann@example.com/Home' type='chat'><body>bye &amp; "
                   "thanks</body></message>");
    });
    // The login is given in mixed case, while the script and the first event expect "me" and
    // "example.com", so this also pins the lower-casing. The server's address is separate from the
    // XMPP domain, which comes from the login.
    Start(kJabber, "127.0.0.1", server.Port(), "Me@Example.COM");
    // Waiting for Ann's roster entry puts the roster changes after the sign-in. It is an ASSERT
    // because nothing below means anything without a signed-in session.
    ASSERT_TRUE(
        WaitForEvent("contact 2 id=ann@example.com name=Ann group=Friends ref=Friends status=0"));
    EXPECT_EQ(host_.events.front(), "contact 8 id=me@example.com status=0");
    // The script expects these three requests in exactly this order. It answers only add_0 and
    // then waits for the subscription to bob, while cy has neither name nor group and covers the
    // request with both left empty.
    session_->AddContact(Contact("bob@example.com", "Bob", "Work"));
    session_->AddContact(Contact("cy@example.com"));
    session_->RemoveContact(Contact("ann@example.com"));
    // The sender's resource "/Home" is dropped from the id and "&amp;" is decoded to "&". This
    // message is the last thing the script sends, so Bob's event, caused by earlier traffic, can
    // be checked next without waiting.
    EXPECT_TRUE(WaitForEvent("message 4 from=ann@example.com text=bye & thanks"));
    EXPECT_TRUE(HasEvent("contact 2 id=bob@example.com name=Bob group=Work ref=Work status=0"));
    EXPECT_TRUE(server.Finish());
    // The server closed the stream: the session asks to be reconnected.
    EXPECT_TRUE(WaitForStatus(kDisconnectReconnect));
}

// Start sets the account's secure flag for kGoogleTalk, and the script's first condition, IsTls(),
// fails the test if the connection came up unencrypted.
TEST_F(NetSessionTest, GoogleTalkSignsInOverTls) {
    ScriptedServer server(TestCertificateAuthority::Shared().Trusted());
    server.Serve([&](PeerConnection& c) {
        XmppPeer peer(c);
        return c.IsTls() &&
               peer.SignIn("gmail.com", "me", "secret", "<item jid='bo@gmail.com'/>") &&
               peer.Expect("<presence><show>away</show><priority>5</priority></presence>") &&
               peer.Expect(client::RosterAdd("add_0", "Ann", "ann@gmail.com", "", true)) &&
               peer.Send(
                   "<presence from='ann@gmail.com/Talk'><show>dnd</show><status>busy</status>"
                   "</presence>");
    });
    Start(kGoogleTalk, "localhost", server.Port(), "Me@Gmail.com");
    // The roster item has no name attribute, so the expected name is the address itself. Having no
    // group either, the line carries no group part.
    ASSERT_TRUE(WaitForEvent("contact 2 id=bo@gmail.com name=bo@gmail.com status=0"));
    EXPECT_EQ(host_.events.front(), "contact 8 id=me@gmail.com status=0");
    session_->AddContact(Contact("ann@gmail.com", "Ann"));
    // The presence's "dnd" must arrive as status 2 and its status element as the text, with the
    // resource "/Talk" removed from the id.
    EXPECT_TRUE(WaitForEvent("contact 5 id=ann@gmail.com status=2 text=busy"));
    EXPECT_TRUE(server.Finish());
}

TEST_F(NetSessionTest, AnUntrustedServerIsNeverTalkedTo) {
    ScriptedServer server(TestCertificateAuthority::Shared().OtherHost());
    // The script ignores what Accept gives back and returns true, since a failed handshake is the
    // expected outcome here.
    server.Run([](ScriptedServer& s) {
        s.Accept();  // the handshake fails on the client's side
        return true;
    });
    Start(kGoogleTalk, "localhost", server.Port(), "me@gmail.com");
    // A certificate the client rejects counts as a lost connection, not as a refused login. The
    // empty event list then shows that the session never got as far as announcing its own contact.
    EXPECT_TRUE(WaitForStatus(kDisconnectReconnect));
    EXPECT_TRUE(host_.events.empty());
    EXPECT_TRUE(server.Finish());
}

// Client and script both compute the digest from "wrong", so the login request matches byte for
// byte. The refusal comes from the last argument of AnswerLogin, not from a mismatch.
TEST_F(NetSessionTest, RefusedLoginStaysRefusedAfterTheClose) {
    ScriptedServer server;
    server.Serve([](PeerConnection& c) {
        XmppPeer peer(c);
        return peer.OpenStream("example.com", "s1") && peer.AnswerPreLogin("me", true, true) &&
               peer.AnswerLogin("example.com", "me",
                                "<digest>" + XmppPeer::Digest("s1", "wrong") + "</digest>", false);
    });
    Start(kJabber, "127.0.0.1", server.Port(), "me@example.com", "wrong");
    EXPECT_TRUE(WaitForStatus(kDisconnectLoginRefused));
    EXPECT_TRUE(server.Finish());
    // The status is read once when the refusal arrives and again after the close has been
    // reported. The close must not turn the refusal into kDisconnectReconnect, or a wrong password
    // would be tried again and again.
    ASSERT_TRUE(loop_.RunUntil([&] { return reports_.closes == 1; }, kWaitMs));
    EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectLoginRefused);
    EXPECT_TRUE(host_.events.empty());
}

// The bytes are a std::string rather than a C string because one case carries a zero byte in the
// middle. The name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
struct MalformedCase {
    const char* name;
    std::string bytes;  // sent by the server after the sign-in
    const char* cause;  // what the event's text names
};

class MalformedStreamTest : public NetSessionTest,
                            public ::testing::WithParamInterface<MalformedCase> {};

// Whatever stops the XML reader, the server's stream cannot be read on: the session says so and
// the connection counts as lost (the manager reconnects while the budget lasts).
TEST_P(MalformedStreamTest, EndsTheConnectionAsLostWithAnEventNamingTheCause) {
    // A valid presence from bob follows the broken bytes in the same send. The script then waits
    // for the close instead of closing by itself, so the client has to be the one that ends the
    // connection.
    ScriptedServer server;
    server.Serve([](PeerConnection& c) {
        XmppPeer peer(c);
        return peer.SignIn("example.com", "me", "secret", "") &&
               peer.Expect("<presence><show>away</show><priority>5</priority></presence>") &&
               peer.Send(GetParam().bytes + "<presence from='bob@example.com'/>") &&
               c.WaitForClose();
    });
    Start(kJabber, "127.0.0.1", server.Port(), "me@example.com");
    EXPECT_TRUE(WaitForStatus(kDisconnectReconnect));
    // Exactly two events means that bob's presence, sent after the fault, raised none. The ASSERT
    // also guards the indexing below.
    ASSERT_EQ(host_.events.size(), 2u);
    EXPECT_EQ(host_.events[0], "contact 8 id=me@example.com status=0");
    // Calling rfind with position 0 can match only at the start, so this is a prefix test; the
    // cause is then searched for anywhere in the text.
    EXPECT_EQ(host_.events[1].rfind("notice 120 invalid XML from the server: ", 0), 0u)
        << host_.events[1];
    EXPECT_NE(host_.events[1].find(GetParam().cause), std::string::npos) << host_.events[1];
    EXPECT_TRUE(server.Finish()) << "the connection is closed by the client";
}

// LongToken is a single attribute value of 70 * 1024 = 71680 bytes. In InvalidUtf8, 0xC3 opens a
// two-byte sequence, but 0x28 is no continuation byte. Nul passes its length, 9 + 1 + 10 = 20,
// because a string built from the bare literal would end at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedStreamTest,
    ::testing::Values(
        MalformedCase{"BrokenTag", "<message from='ann@example.com'><body>half</body><</message>",
                      "not well-formed"},
        MalformedCase{"EntityDeclaration", "<!DOCTYPE x [<!ENTITY a 'b'>]>", "not well-formed"},
        MalformedCase{"LongToken", "<message a='" + std::string(size_t{70} * 1024, 'x') + "'/>",
                      "token longer"},
        MalformedCase{"DeepNesting",
                      [] {
                          std::string deep;
                          // The elements are left open, so the depth reaches 300 in only 900
                          // bytes, far less than the LongToken case needs.
                          for (int i = 0; i < 300; ++i) deep += "<a>";
                          return deep;
                      }(),
                      "nested too deep"},
        MalformedCase{"InvalidUtf8", "<message><body>\xC3\x28</body></message>", "invalid"},
        MalformedCase{"Nul", std::string("<message>\0</message>", 20), "invalid"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// Here the document type declaration comes before the root element, where XML permits one, so the
// notice names the declaration itself. The same declaration inside an open stream, as in the
// EntityDeclaration case, is reported as not well-formed.
TEST_F(NetSessionTest, AMalformedStreamHeaderEndsTheLoginAsALostConnection) {
    ScriptedServer server;
    server.Serve([](PeerConnection& c) {
        XmppPeer peer(c);
        return peer.Expect(client::StreamHeader("example.com")) &&
               c.Send("<?xml version='1.0'?><!DOCTYPE stream:stream [<!ENTITY a 'b'>]>") &&
               c.WaitForClose();
    });
    Start(kJabber, "127.0.0.1", server.Port(), "me@example.com");
    EXPECT_TRUE(WaitForStatus(kDisconnectReconnect));
    // The notice is the only event, since the own contact is not announced before the sign-in
    // completes.
    ASSERT_EQ(host_.events.size(), 1u);
    EXPECT_EQ(host_.events[0],
              "notice 120 invalid XML from the server: a document type declaration");
    EXPECT_TRUE(server.Finish());
}

}  // namespace
}  // namespace quillo::xmpp
