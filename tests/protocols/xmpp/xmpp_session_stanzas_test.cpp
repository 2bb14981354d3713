// A signed-in session and whole stanzas: the iq requests it answers (ping, service discovery,
// roster pushes) or refuses, and message carbons, of which only the account's own address may
// send any.
#include <gtest/gtest.h>

#include <string>

#include "core/model/protocol_id.h"
#include "tests/protocols/xmpp/session_fixture.h"

namespace quillo::xmpp {
namespace {

using testing::Lines;

// The tail shared by the refusals. It also closes the iq, so a case adds it to an opening tag that
// holds just the type, the id and, where the request had a from, the to.
const std::string kRefused =
    "<error type=\"cancel\"><service-unavailable xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/>"
    "</error></iq>";

class StanzaTest : public testing::SessionFixture {
  protected:
    // Leaves nothing waiting in Sent(), so a stanza that a test finds there was caused by that
    // test.
    void SetUp() override { SignIn(); }
};

TEST_F(StanzaTest, IqRequestsAreAnsweredOrRefused) {
    const struct {
        const char* what;
        std::string request;
        std::string answer;  // empty: none
    } cases[] = {
        {"a ping from the server", "<iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>",
         "<iq type=\"result\" id=\"p1\"/>"},
        {"a ping from a contact goes back to it",
         "<iq type='get' id='a&amp;b' from='ann@example.com/x'><ping xmlns='urn:xmpp:ping'/></iq>",
         "<iq type=\"result\" id=\"a&amp;b\" to=\"ann@example.com/x\"/>"},
        {"service discovery names what the client does",
         "<iq type='get' id='d1' from='example.com'><query "
         "xmlns='http://jabber.org/protocol/disco#info'/></iq>",
         "<iq type=\"result\" id=\"d1\" to=\"example.com\"><query "
         "xmlns=\"http://jabber.org/protocol/disco#info\"><identity category=\"client\" "
         "type=\"pc\" name=\"Quillo\"/><feature var=\"http://jabber.org/protocol/disco#info\"/>"
         "<feature var=\"urn:xmpp:ping\"/><feature var=\"urn:xmpp:carbons:2\"/>"
         "<feature var=\"http://jabber.org/protocol/chatstates\"/>"
         "<feature var=\"urn:xmpp:receipts\"/></query></iq>"},
        {"a discovery node the client never announced",
         "<iq type='get' id='d2'><query xmlns='http://jabber.org/protocol/disco#info' "
         "node='x#y'/></iq>",
         "<iq type=\"error\" id=\"d2\">" + kRefused},
        {"a roster push from the account's server",
         "<iq type='set' id='r1'><query xmlns='jabber:iq:roster'><item jid='x@y'/></query></iq>",
         "<iq type=\"result\" id=\"r1\"/>"},
        {"a roster push in the account's own name",
         "<iq type='set' id='r2' from='Me@Example.com'><query xmlns='jabber:iq:roster'/></iq>",
         "<iq type=\"result\" id=\"r2\" to=\"Me@Example.com\"/>"},
        {"a roster push from somebody else",
         "<iq type='set' id='r3' from='eve@example.com'><query xmlns='jabber:iq:roster'/></iq>",
         "<iq type=\"error\" id=\"r3\" to=\"eve@example.com\">" + kRefused},
        {"an unknown request",
         "<iq type='get' id='v1' from='ann@example.com/x'><query xmlns='jabber:iq:version'/></iq>",
         "<iq type=\"error\" id=\"v1\" to=\"ann@example.com/x\">" + kRefused},
        {"a request without payload", "<iq type='set' id='e1'/>",
         "<iq type=\"error\" id=\"e1\">" + kRefused},
        {"results and errors are not answered", "<iq type='result' id='x1'/>", ""},
        {"", "<iq type='error' id='x2'><ping xmlns='urn:xmpp:ping'/></iq>", ""},
    };
    // The cases share one session, so a stanza or an event left over from one case would show up
    // as a failure of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Server(c.request);
        EXPECT_EQ(Sent(), c.answer.empty() ? Lines{} : Lines{c.answer});
        // An accepted roster push is acknowledged to the server, but the host hears nothing of it.
        EXPECT_TRUE(host_.events.empty());
    }
}

TEST_F(StanzaTest, NothingIsAnsweredBeforeTheSignIn) {
    // Replaces the session that SetUp signed in with one that has not connected yet.
    Make(kJabber, "example.com", "me@example.com");
    Connect();
    // Drops the client's own stream header, so that the last check sees just what the server's
    // bytes bring about.
    Sent();
    // Header and ping arrive in one delivery. The pre-login query is all that goes out: the ping
    // gets no result and no refusal either.
    Server(testing::kServerHeader + "<iq type='get' id='p1'><ping xmlns='urn:xmpp:ping'/></iq>");
    EXPECT_EQ(Sent(), (Lines{testing::kPreLogin}));
}

// The outer from is the address that decides whether the carbon counts; inner is the forwarded
// message with its own addresses. The arguments are pasted in unescaped, so inner must be
// well-formed XML and from must not contain an apostrophe.
std::string Carbon(const std::string& from, const std::string& kind, const std::string& inner) {
    return "<message from='" + from + "' to='me@example.com/Quillo' type='chat'><" + kind +
           " xmlns='urn:xmpp:carbons:2'><forwarded xmlns='urn:xmpp:forward:0'>" + inner +
           "</forwarded></" + kind + "></message>";
}

TEST_F(StanzaTest, CarbonsFromTheOwnAddressShowWhatOtherDevicesSentAndReceived) {
    const struct {
        const char* what;
        std::string stanza;
        std::string event;  // empty: none
    } cases[] = {
        {"received on another device",
         Carbon("me@example.com", "received",
                "<message xmlns='jabber:client' from='ann@example.com/home' "
                "to='me@example.com/phone' type='chat'><body>hi &amp; bye</body></message>"),
         "message 4 from=ann@example.com text=hi & bye"},
        {"sent from another device: the user's own line to the recipient",
         Carbon("Me@Example.COM", "sent",
                "<message xmlns='jabber:client' to='ann@example.com' from='me@example.com/phone' "
                "type='chat'><body>on my way</body></message>"),
         "message 150 from=ann@example.com text=on my way"},
        {"a carbon from somebody else is dropped",
         Carbon("eve@example.com", "sent",
                "<message to='ann@example.com' type='chat'><body>forged</body></message>"),
         ""},
        {"a carbon from the own address with a resource is no carbon",
         Carbon("me@example.com/evil", "received",
                "<message from='ann@example.com' type='chat'><body>forged</body></message>"),
         ""},
        {"a carbon without the from",
         "<message><sent xmlns='urn:xmpp:carbons:2'><forwarded "
         "xmlns='urn:xmpp:forward:0'><message to='ann@example.com'>"
         "<body>forged</body></message></forwarded></sent></message>",
         ""},
        {"a forwarded chat state carries no text",
         Carbon("me@example.com", "received",
                "<message from='ann@example.com' type='chat'><composing/></message>"),
         ""},
        {"a forwarded group message is not a chat",
         Carbon("me@example.com", "received",
                "<message from='room@muc.example.com/ann' type='groupchat'><body>x</body>"
                "</message>"),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Server(c.stanza);
        EXPECT_EQ(host_.events, c.event.empty() ? Lines{} : Lines{c.event});
        // The events pile up in the host until they are cleared, and without this the next case
        // would see them too.
        host_.events.clear();
    }
    // Checked once for the whole table: neither the accepted nor the dropped carbons made the
    // session send anything.
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace quillo::xmpp
