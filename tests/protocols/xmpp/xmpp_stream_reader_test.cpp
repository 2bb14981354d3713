/*
 * Feeds raw bytes to an XmppStreamReader and compares the calls it makes on its listener, which
 * RecordingListener writes down as lines of text. The stream header must come first, since the
 * root element is what later stanzas are children of, and it raises the first event. Complete
 * stanzas then turn into events, in the order they end, while Feed returns 0 until the input can
 * no longer be parsed. The table tests give each case a reader of its own, and the others keep one
 * reader through several calls to show what carries over. The last part turns to broken and
 * oversized input and to the memory the parser holds.
 */
#include "protocols/xmpp/xmpp_stream_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/protocol_id.h"
#include "tests/protocols/xmpp/recording_listener.h"

namespace quillo::xmpp {
namespace {

using testing::RecordingListener;
using Events = std::vector<std::string>;

// The root element stays open on purpose: closing it would end the document, and no stanza could
// follow. The default namespace declared here applies to stanzas that name none themselves.
const std::string kServerHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
    "xmlns:stream='http://etherx.jabber.org/streams' id='c2s-4711' from='example.com'>";

class ReaderTest : public ::testing::Test {
  protected:
    // The server's stream header has been read; the events it raised are cleared.
    void Open() {
        // The failed assertion would leave only this helper and not the calling test. Clearing
        // afterwards removes the header event, so tests that call Open compare just their own
        // events.
        ASSERT_EQ(reader_.Feed(kServerHeader), 0);
        listener_.events.clear();
    }
    // Clears first, so the result holds the events of this call alone. The reader keeps its place
    // in the XML, so a stanza may begin in one call and end in another. The return value of Feed
    // goes to last_result_ for the tests that need it.
    Events FeedAll(const std::string& bytes) {
        listener_.events.clear();
        last_result_ = reader_.Feed(bytes);
        return listener_.events;
    }

    // Stands before the reader because it is passed to the reader's constructor: members are built
    // in this order and destroyed in the reverse one.
    RecordingListener listener_;
    XmppStreamReader reader_{listener_, kJabber};
    int32_t last_result_ = 0;
};

struct Case {
    const char* what;
    std::string stanza;
    // Without the header event, which RunCases puts in front of each list. An empty list means the
    // stanza must pass in silence.
    Events expected;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingListener listener;
        XmppStreamReader reader(listener, kJabber);
        // Header and stanzas go in together, in one call. A failure here leaves RunCases, so the
        // remaining cases of the table are not run.
        ASSERT_EQ(reader.Feed(kServerHeader + c.stanza), 0);
        Events expected{"header"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(listener.events, expected);
        // Ignored and refused stanzas must bring the reader back to idle as well; otherwise the
        // next stanza would be read as a part of the previous one.
        EXPECT_EQ(reader.State(), kStateIdle);
    }
}

TEST_F(ReaderTest, StreamHeaderKeepsTheIdAndAsksForThePreLoginQuery) {
    EXPECT_EQ(FeedAll(kServerHeader), (Events{"header"}));
    EXPECT_EQ(reader_.StreamId().ToStd(), "c2s-4711");
}

// The character arrives as the two UTF-8 bytes C3 A9 and is kept as the single byte E9. The header
// has no namespace declarations here and is still recognised by its name as written.
TEST_F(ReaderTest, StreamIdIsNarrowedOneBytePerCharacter) {
    FeedAll("<stream:stream id='\xC3\xA9-1'>");
    EXPECT_EQ(reader_.StreamId().ToStd(), "\xE9-1");
}

// The offered value is a sum: the password counts 1, and password and digest together give 3.
// Element names, attribute names and the id are matched without regard to case. An acceptance must
// be bare, while a refusal may echo the query. A roster confirmation needs the type result, one of
// the three known prefixes with a number after it, and no query inside.
TEST(ReaderLogin, AnswersToTheLoginQueries) {
    RunCases({
        {"pre-login offers password and digest",
         "<iq type='result' id='QuilloPreauth'><query xmlns='jabber:iq:auth'><username/>"
         "<password/><digest/><resource/></query></iq>",
         {"offered 3"}},
        {"pre-login offers the password only",
         "<iq type='result' id='QuilloPreauth'><query xmlns='jabber:iq:auth'><username/>"
         "<password/><resource/></query></iq>",
         {"offered 1"}},
        {"pre-login offers neither, id in other case",
         "<IQ type='result' ID='quillopreauth'><query xmlns='jabber:iq:auth'/></IQ>",
         {"offered 0"}},
        {"login accepted", "<iq type='result' id='Quilloauth'/>", {"accepted"}},
        {"login refused with the query echoed",
         "<iq type='error' id='Quilloauth'><query xmlns='jabber:iq:auth'/>"
         "<error code='401' type='auth'><not-authorized/></error></iq>",
         {"refused"}},
        {"login answer of another type", "<iq type='set' id='Quilloauth'/>", {}},
        {"an accepted login that carries a query is dropped",
         "<iq type='result' id='Quilloauth'><query xmlns='jabber:iq:auth'/></iq>",
         {}},
        {"roster changes confirmed",
         "<iq type='result' id='add_0'/><iq type='result' id='rem_12'/><iq type='result' "
         "id='rnm_3'/>",
         {"change add_0", "change rem_12", "change rnm_3"}},
        {"roster change ids that are not confirmations",
         "<iq type='error' id='add_1'/><iq type='result' id='add_'/><iq type='result' id='set_1'/>"
         "<iq type='result' id='add_2'><query xmlns='jabber:iq:roster'/></iq>",
         {}},
    });
}

// An item without a name, or with an empty one, is shown under its address, and of several groups
// the last one wins. An item without a jid is left out, and its group does not leak into the next
// item. Items count inside a query of another namespace too, but the closing roster end, which
// lets the status be announced, comes only for jabber:iq:roster.
TEST(ReaderRoster, ItemsWithNamesGroupsAndTheirFallbacks) {
    RunCases({
        {"a roster answer",
         "<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'>"
         "<item jid='ann@example.com' name='Ann' subscription='both'><group>Friends</group></item>"
         "<item jid='bob@example.com' subscription='to'/>"
         "<item jid='cy@example.com' name=''><group>~</group></item>"
         "<item name='no jid'><group>Lost</group></item>"
         "<item jid='d\xC3\xBC@example.com' name='D\xC3\xBCrer &amp; "
         "Co'><group>A</group><group>B</group></item>"
         "</query></iq>",
         {"contact 2 id=ann@example.com name=Ann group=Friends ref=Friends status=0",
          "contact 2 id=bob@example.com name=bob@example.com status=0",
          "contact 2 id=cy@example.com name=cy@example.com group=~ ref=~ status=0",
          "contact 2 id=d\xC3\xBC@example.com name=D\xC3\xBCrer & Co group=B ref=B status=0",
          "roster end"}},
        {"an item whose address does not fit whole is left out",
         "<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'>"
         "<item jid='" +
             std::string(81, 'j') + "'/><item jid='ann@example.com'/></query></iq>",
         {"notice 1 XMPP address refused: 81 bytes do not fit",
          "contact 2 id=ann@example.com name=ann@example.com status=0", "roster end"}},
        {"a presence inside the roster answer is ignored",
         "<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'>"
         "<presence from='x@example.com'/><item jid='ann@example.com'/></query></iq>",
         {"contact 2 id=ann@example.com name=ann@example.com status=0", "roster end"}},
        {"a roster answer in another namespace ends without announcing the status",
         "<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:private'>"
         "<item jid='ann@example.com'/></query></iq>",
         {"contact 2 id=ann@example.com name=ann@example.com status=0"}},
        {"roster pushes are read and ignored",
         "<iq type='set' id='push1'><query xmlns='jabber:iq:roster'><item jid='e@example.com'/>"
         "</query></iq>",
         {}},
    });
}

// The show element decides the status code: dnd gives 2, xa 4, away 5, and chat or no show gives
// 1, with surrounding white space ignored. Subscription types replace the event code and keep
// status 1. The text Not Found, in whatever case, turns an unsubscribed into event 55; on ordinary
// presence it is just left out. In the byte-count case 60 letters and 11 two-byte characters make
// 82 bytes, though they are only 71 characters; the resource is not counted.
TEST(ReaderPresence, StatusCodesAndTexts) {
    RunCases({
        {"full address with show xa",
         "<presence from='ann@example.com/Home'><show>xa</show></presence>",
         {"contact 5 id=ann@example.com status=4"}},
        {"no show",
         "<presence from='ann@example.com/Home'/>",
         {"contact 5 id=ann@example.com status=1"}},
        {"away with a status text",
         "<presence from='ann@example.com/Home'><show>away</show><status>Out &lt;back&gt; "
         "\xE2\x82\xAC"
         "\xF0\x9F\x98\x80</status><priority>5</priority></presence>",
         {"contact 5 id=ann@example.com status=5 text=Out <back> \xE2\x82\xAC\xF0\x9F\x98\x80"}},
        {"dnd, written over several lines",
         "<presence from='ann@example.com'>\n  <show>\n    dnd\n  </show>\n</presence>",
         {"contact 5 id=ann@example.com status=2"}},
        {"chat counts as online",
         "<presence from='ann@example.com'><show>chat</show></presence>",
         {"contact 5 id=ann@example.com status=1"}},
        {"unavailable",
         "<presence from='ann@example.com/Home' type='unavailable'/>",
         {"contact 5 id=ann@example.com status=0"}},
        {"subscription requests and answers",
         "<presence from='ann@example.com' type='subscribe'/>"
         "<presence from='ann@example.com' type='subscribed'/>"
         "<presence from='ann@example.com' type='unsubscribed'/>",
         {"contact 12 id=ann@example.com status=1", "contact 15 id=ann@example.com status=1",
          "contact 61 id=ann@example.com status=1"}},
        {"a withdrawal with the status Not Found",
         "<presence from='nobody@example.com' type='unsubscribed'><status>not "
         "found</status></presence>",
         {"contact 55 id=nobody@example.com status=1"}},
        {"Not Found on other presence is only dropped",
         "<presence from='ann@example.com'><status>Not Found</status></presence>",
         {"contact 5 id=ann@example.com status=1"}},
        {"other types and presence without from are ignored",
         "<presence from='ann@example.com' type='error'/><presence from='ann@example.com' "
         "type='probe'/>"
         "<presence><show>away</show></presence>",
         {}},
        {"short and over-long addresses",
         "<presence from='a/bc'/><presence from='" + std::string(81, 'x') + "'/>",
         // An address that does not fit whole is refused, never reported cut or empty.
         {"contact 5 id=a/bc status=1", "notice 1 XMPP address refused: 81 bytes do not fit"}},
        {"an address of few characters but too many bytes",
         "<presence from='" + std::string(60, 'x') +
             "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
             "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9/r'/>",
         {"notice 1 XMPP address refused: 82 bytes do not fit"}},
        {"a nested presence does not end the stanza early",
         "<presence from='ann@example.com'><x><presence/></x><show>away</show></presence>",
         {"contact 5 id=ann@example.com status=5"}},
        {"a group inside a presence is no roster group",
         "<presence from='ann@example.com'><group>G</group></presence><presence "
         "from='bob@example.com'/>",
         {"contact 5 id=ann@example.com status=1", "contact 5 id=bob@example.com status=1"}},
    });
}

// These are pasted into opening tags. The same element without its namespace means nothing to the
// reader: a bare composing raises no typing event in the table below.
const std::string kStates = "xmlns='http://jabber.org/protocol/chatstates'";
const std::string kReceipts = "xmlns='urn:xmpp:receipts'";
const std::string kStanzas = "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'";

// Only direct children of the message count, which is why the html body and the received inside x
// are passed over. A body outranks a chat state: with both present, the message alone is reported.
// A request for a receipt needs a body and an id, and its event follows that of the message. For
// errors the condition is the child that is not text, and it stays empty if there is none. An
// error whose id has 65 characters is dropped entirely, because a shortened id could name another
// message.
TEST(ReaderMessage, ChatMessagesAndWhatIsLeftOut) {
    RunCases({
        {"a chat message",
         "<message from='ann@example.com/Home' to='me@example.com' type='chat'><body>Hi &lt;3 "
         "&amp; "
         "\xC3\xA9\nline two</body></message>",
         {"message 4 from=ann@example.com text=Hi <3 & \xC3\xA9\nline two"}},
        {"normal and untyped messages",
         "<message from='a@example.com' type='normal'><body>n</body></message>"
         "<message from='a@example.com'><body>u</body></message>",
         {"message 4 from=a@example.com text=n", "message 4 from=a@example.com text=u"}},
        {"group chat, headlines and errors are ignored",
         "<message from='a@example.com' type='groupchat'><body>g</body></message>"
         "<message from='a@example.com' type='headline'><body>h</body></message>"
         "<message from='a@example.com' type='error'><body>e</body></message>",
         {}},
        {"only the plain body of a message with html",
         "<message from='a@example.com' type='chat'><body>plain</body><html "
         "xmlns='http://jabber.org/protocol/xhtml-im'><body xmlns='http://www.w3.org/1999/xhtml'>"
         "<p>rich</p></body></html></message>",
         {"message 4 from=a@example.com text=plain"}},
        {"a message without body is no message; its chat state is typing",
         "<message from='a@example.com' type='chat'><composing/></message>"
         "<message from='a@example.com/r' type='chat'><composing " +
             kStates +
             "/></message>"
             "<message from='a@example.com' type='chat'><paused " +
             kStates +
             "/></message>"
             "<message from='a@example.com'><gone " +
             kStates +
             "/></message>"
             "<message from='a@example.com' type='chat'><body></body></message>",
         {"typing from=a@example.com state=1", "typing from=a@example.com state=2",
          "typing from=a@example.com state=0"}},
        {"a message with body and chat state is the message alone",
         "<message from='a@example.com' type='chat'><body>hi</body><active " + kStates +
             "/></message>",
         {"message 4 from=a@example.com text=hi"}},
        {"receipts asked for with a body, and given",
         "<message from='a@example.com/home' id='m&amp;1' type='chat'><body>hi</body>"
         "<request " +
             kReceipts +
             "/></message>"
             "<message from='a@example.com' type='chat'><request " +
             kReceipts +
             "/></message>"
             "<message from='a@example.com' type='chat'><body>no id</body><request " +
             kReceipts +
             "/></message>"
             "<message from='a@example.com/home'><received " +
             kReceipts +
             " id='Quillomsg_7'/>"
             "</message>"
             "<message from='a@example.com'><x><received " +
             kReceipts + " id='deep'/></x></message>",
         {"message 4 from=a@example.com text=hi", "receipt asked to=a@example.com/home id=m&1",
          "message 4 from=a@example.com text=no id", "receipt from=a@example.com id=Quillomsg_7"}},
        {"an error names its message and its condition",
         "<message from='nobody@example.com' id='Quillomsg_3' type='error'><body>x</body>"
         "<error type='cancel'><text " +
             kStanzas + ">why</text><service-unavailable " + kStanzas +
             "/></error></message>"
             "<message from='example.com' id='Quillomsg_4' type='error'><error type='cancel'/>"
             "</message>"
             "<message from='example.com' id='" +
             std::string(65, 'i') +
             "' type='error'>"
             "<error type='cancel'><item-not-found " +
             kStanzas + "/></error></message>",
         {"error from=nobody@example.com id=Quillomsg_3 condition=service-unavailable",
          "error from=example.com id=Quillomsg_4 condition="}},
        {"an iq inside a message does not end it",
         "<message from='a@example.com'><x><iq/></x><body>late</body></message>",
         {"message 4 from=a@example.com text=late"}},
        {"a message that carries a query is dropped",
         "<message from='a@example.com'><query xmlns='x'/><body>b</body></message>",
         {}},
    });
}

// Recognised mechanisms are added up as bits: the three known ones of the second case give 11 = 8
// + 2 + 1, and the two SHA-256 ones give 20 = 16 + 4. Bindings work the same way, 6 = 4 + 2, and
// the one nested inside x adds nothing. White space around a mechanism is removed, but its name
// must match in case, so plain is not PLAIN. The features event comes even when nothing in the
// list was recognised, since the session is waiting for it.
TEST(ReaderNegotiation, StreamFeatures) {
    RunCases({
        {"STARTTLS required, as on a plain port",
         "<stream:features><starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/>"
         "</starttls></stream:features>",
         {"features starttls"}},
        {"mechanisms and the legacy login; unknown mechanisms are left out",
         "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
         "<mechanism>SCRAM-SHA-1-PLUS</mechanism><mechanism> SCRAM-SHA-1\n</mechanism>"
         "<mechanism>DIGEST-MD5</mechanism><mechanism>PLAIN</mechanism></mechanisms>"
         "<auth xmlns='http://jabber.org/features/iq-auth'/></stream:features>",
         {"features mechanisms=11 iq-auth"}},
        {"the SHA-256 mechanisms and the channel-binding types listed",
         "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
         "<mechanism>SCRAM-SHA-256</mechanism><mechanism>SCRAM-SHA-256-PLUS</mechanism>"
         "</mechanisms><sasl-channel-binding xmlns='urn:xmpp:sasl-cb:0'><channel-binding "
         "type='tls-unique'/><channel-binding type='tls-server-end-point'/><x><channel-binding "
         "type='tls-exporter'/></x></sasl-channel-binding></stream:features>",
         {"features mechanisms=20 bindings=6"}},
        {"after SASL: binding and an optional session",
         "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/><session "
         "xmlns='urn:ietf:params:xml:ns:xmpp-session'><optional/></session><sm "
         "xmlns='urn:xmpp:sm:3'/></stream:features>",
         {"features bind session sm"}},
        {"features only count in their namespace, as direct children, names exactly",
         "<stream:features><starttls/><starttls xmlns='urn:other'/><x><starttls "
         "xmlns='urn:ietf:params:xml:ns:xmpp-tls'/></x><mechanisms><mechanism>PLAIN</mechanism>"
         "</mechanisms><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>plain"
         "</mechanism><mechanism>PLAIN" +
             std::string(40, ' ') +
             "</mechanism><x><mechanism>"
             "SCRAM-SHA-1</mechanism></x></mechanisms><auth "
             "xmlns='jabber:iq:auth'/></stream:features>",
         {"features"}},
        {"features that are not a child of the stream are not the stream's",
         "<iq type='result' id='x'><stream:features><starttls "
         "xmlns='urn:ietf:params:xml:ns:xmpp-tls'/></stream:features></iq>",
         {}},
    });
}

// The namespace tells a TLS failure from a SASL one. Text is collected across breaks: cj1m, the
// reference for the letter e, Wtv and, after a comment, K2Q= give cj1meWtvK2Q=. Text inside a
// child element is left out. A challenge one character over the limit is reported as a failure and
// not cut, because an answer worked out from a shortened challenge would be wrong. For binding and
// session, 1 means result and 0 means error, and other types are ignored.
TEST(ReaderNegotiation, TlsSaslAndBindingAnswers) {
    const std::string sasl = "xmlns='urn:ietf:params:xml:ns:xmpp-sasl'";
    RunCases({
        {"STARTTLS refused", "<failure xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>", {"tls failure"}},
        {"a challenge's text in pieces, entities resolved",
         "<challenge " + sasl + ">cj1m&#x65;Wtv<!-- a comment -->K2Q=</challenge>",
         {"challenge cj1meWtvK2Q="}},
        {"a challenge's child elements add nothing",
         "<challenge " + sasl + ">YWJj<x>ZGVm</x></challenge>",
         {"challenge YWJj"}},
        {"an empty challenge", "<challenge " + sasl + "/>", {"challenge "}},
        {"SASL refused",
         "<failure " + sasl + "><not-authorized/><text>no</text></failure>",
         {"sasl failure"}},
        {"a challenge too long to take is a failure",
         "<challenge " + sasl + ">" + std::string(XmppStreamReader::kMaxSaslText + 1, 'A') +
             "</challenge>",
         {"sasl failure"}},
        {"other namespaces and places are ignored",
         "<challenge xmlns='urn:other'>YWJj</challenge><proceed/><success/>"
         "<message from='a@b.c'><challenge " +
             sasl + ">YWJj</challenge><body>b</body></message>",
         {"message 4 from=a@b.c text=b"}},
        {"binding and session answers",
         "<iq type='result' id='Quillobind'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
         "<jid>me@example.com/Quillo</jid></bind></iq><iq type='error' id='Quillobind'/>"
         "<iq type='result' id='Quillosess'/><iq type='error' id='Quillosess'/>"
         "<iq type='set' id='Quillobind'/>",
         {"bind 1", "bind 0", "session 1", "session 0"}},
    });
}

// After <proceed/> the stream goes on under TLS, after a SASL success it starts anew: bytes that
// follow in the same delivery must not be taken as part of the old stream.
TEST(ReaderNegotiation, ProceedAndSuccessEndTheStreamForTheReader) {
    // If read, these bytes would raise two more events, an accepted login and a chat message, so a
    // leak is visible in the comparison.
    const std::string injected =
        "<iq type='result' id='Quilloauth'/><message from='a@b.c'><body>x</body></message>";
    struct Case {
        std::string end;
        std::string event;
    } cases[] = {
        {"<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>", "tls proceed"},
        {"<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>dj1ybUY5cHFW</success>",
         "success dj1ybUY5cHFW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        RecordingListener listener;
        XmppStreamReader reader(listener, kJabber);
        EXPECT_FALSE(reader.Ended());
        // The extra bytes come in the same call as the ending element, so the reader has to stop
        // in the middle of its input and not just at the next call.
        reader.Feed(std::string(kServerHeader).append(c.end).append(injected));
        // Bytes in a later call are ignored as well. The reader does not recover from its ended
        // state, whatever is fed to it.
        reader.Feed(injected);
        EXPECT_TRUE(reader.Ended());
        EXPECT_EQ(listener.events, (Events{"header", c.event}));
    }
}

// The version has to be digits, a dot and digits, with a major number of at least 1. A lone 1 has
// no minor part and .1 no major part, so both count as no version at all. 1.10 shows that the
// minor number may have several digits. Where the result is false, the server sends no features
// and waiting for them would stall the login.
TEST(ReaderNegotiation, AVersionOfOneOrMoreMeansFeaturesFollow) {
    struct Case {
        std::string attribute;
        bool features;
    } cases[] = {
        {" version='1.0'", true},   {" version='1.10'", true},
        {" version='2.0'", true},   {"", false},
        {" version='0.9'", false},  {" version='1'", false},
        {" version='1.x'", false},  {" version='.1'", false},
        {" version='-1.0'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        RecordingListener listener;
        XmppStreamReader reader(listener, kJabber);
        ASSERT_EQ(reader.Feed("<stream:stream id='s'" + c.attribute + ">"), 0);
        EXPECT_EQ(listener.events, (Events{"header"}));
        EXPECT_EQ(reader.FeaturesFollow(), c.features);
    }
}

// The same element name below the root, directly or inside an iq, raises no event and must not
// overwrite the stream id, which the login digest is made from.
TEST_F(ReaderTest, OnlyTheRootIsTheStreamHeader) {
    Open();
    EXPECT_TRUE(FeedAll("<stream:stream id='other'/><iq><stream:stream/></iq>").empty());
    EXPECT_EQ(reader_.StreamId().ToStd(), "c2s-4711");
}

// The events must not depend on how the stream is cut into pieces.
TEST(ReaderChunking, AnyCutGivesTheSameEvents) {
    // The stream holds what is sensitive to a cut: two-byte and four-byte characters, an entity, a
    // long challenge and a CR LF pair. In the group name the letter e is written as \x65, because
    // a plain e after \xBC would be read as one more hex digit.
    const std::string stream =
        kServerHeader +
        "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>"
        "SCRAM-SHA-1</mechanism><mechanism>PLAIN</mechanism></mechanisms></stream:features>"
        "<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>cj1meWtvK2QybGJiRmdPTlJ2OXFreGRhd0w="
        "</challenge>"
        "<iq type='result' id='QuilloPreauth'><query xmlns='jabber:iq:auth'><username/><password/>"
        "<digest/></query></iq><iq type='result' id='Quilloauth'/>"
        "<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'><item jid='a@x.org' "
        "name='\xC3\x84nne'><group>Fr\xC3\xBC\x65nde</group></item></query></iq>"
        "<presence from='a@x.org/r'><show>away</show><status>Not Found</status></presence>"
        "<presence from='a@x.org/r' type='unsubscribed'><status>Not Found</status></presence>"
        "<message from='a@x.org/r' type='chat'><body>one &amp; two\r\nthree \xF0\x9F\x98\x80</body>"
        "</message>";
    RecordingListener whole;
    XmppStreamReader whole_reader(whole, kJabber);
    ASSERT_EQ(whole_reader.Feed(stream), 0);
    // Header, features, challenge, offer, acceptance, roster contact, roster end, two presences
    // and the message make ten. Without this check, two equally incomplete lists would pass as the
    // same.
    ASSERT_EQ(whole.events.size(), 10u);
    // Pieces of 1 byte split every character, tag and entity of more than one byte. Pieces of 255
    // match the chunk size that the session asks of its link.
    for (size_t piece : {1u, 2u, 3u, 7u, 64u, 255u}) {
        SCOPED_TRACE(piece);
        RecordingListener cut;
        XmppStreamReader reader(cut, kJabber);
        for (size_t at = 0; at < stream.size(); at += piece)
            ASSERT_EQ(reader.Feed(StrView8(stream).Mid(static_cast<int32_t>(at),
                                                       static_cast<int32_t>(piece))),
                      0);
        EXPECT_EQ(cut.events, whole.events);
    }
}

// --- hostile and broken input ---------------------------------------------------------------

TEST_F(ReaderTest, BrokenXmlDeliversNothingHalfBuiltAndStaysSilent) {
    Open();
    // The end tag is malformed, so the message never closes and its finished text is not handed
    // over.
    EXPECT_TRUE(FeedAll("<message from='a@example.com'><body>hi</bo dy></message>").empty());
    EXPECT_NE(last_result_, 0);
    const int32_t error = last_result_;
    EXPECT_TRUE(FeedAll("<presence from='b@example.com'/>").empty());
    // The first error is kept and returned again for well-formed input, so a caller that misses it
    // once still learns that the stream is dead.
    EXPECT_EQ(last_result_, error);
}

TEST_F(ReaderTest, AnEnormousBodyIsCutAtItsLimit) {
    Open();
    FeedAll("<message from='a@example.com'><body>");
    const std::string piece(1000, 'x');
    // A thousand pieces of 1002 bytes, about 1 MB in all. Feed keeps returning 0 past the limit: a
    // body that is too long loses its end but does not break the stream.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(reader_.Feed(piece + "\xC3\xA9"), 0);
    const Events events = FeedAll("</body></message>");
    ASSERT_EQ(events.size(), 1u);
    // Skips the five characters of the label to leave the bare text.
    const std::string text = events[0].substr(events[0].find("text=") + 5);
    EXPECT_LE(text.size(), static_cast<size_t>(XmppStreamReader::kMaxBodyBytes));
    // The loss at the limit is less than one piece of 1002 bytes, so the reader fills the space it
    // has and does not give up early.
    EXPECT_GT(text.size(), static_cast<size_t>(XmppStreamReader::kMaxBodyBytes) - 1002);
    EXPECT_EQ(text.substr(0, 1002), piece + "\xC3\xA9");
    EXPECT_NE(static_cast<unsigned char>(text.back()), 0xC3);  // no character cut in half
}

// Expat hands over an entity and a line break in separate calls, so this body reaches the reader
// in about 10000 fragments that must come together complete and in order.
TEST_F(ReaderTest, ThousandsOfPiecesAreJoinedOnce) {
    Open();
    std::string stanza = "<message from='a@example.com'><body>";
    for (int i = 0; i < 5000; ++i) stanza += "&amp;\n";
    stanza += "</body></message>";
    std::string expected;
    for (int i = 0; i < 5000; ++i) expected += "&\n";
    EXPECT_EQ(FeedAll(stanza), (Events{"message 4 from=a@example.com text=" + expected}));
}

// Display texts are cut to fit, unlike addresses, which are refused because a cut address would
// name somebody else. The status keeps 255 units, which are 765 bytes here, as each of these
// characters takes three. The name keeps its 99 letters and loses the two-byte character whole,
// since half of it would not be valid UTF-8. The group is cut to 50.
TEST_F(ReaderTest, LongTextsAreCutToTheirFields) {
    Open();
    std::string status;
    for (int i = 0; i < 3000; ++i) status += "\xE2\x82\xAC";  // one unit each
    const std::string name = std::string(99, 'n') + "\xC3\xA9";
    const Events events =
        FeedAll("<presence from='a@example.com'><status>" + status +
                "</status></presence>"
                "<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'><item "
                "jid='b@example.com' "
                "name='" +
                name + "'><group>" + std::string(5000, 'g') + "</group></item></query></iq>");
    ASSERT_EQ(events.size(), 3u);
    std::string capped;
    for (int i = 0; i < 255; ++i) capped += "\xE2\x82\xAC";
    EXPECT_EQ(events[0], "contact 5 id=a@example.com status=1 text=" + capped);
    EXPECT_EQ(events[1], "contact 2 id=b@example.com name=" + std::string(99, 'n') + " group=" +
                             std::string(50, 'g') + " ref=" + std::string(50, 'g') + " status=0");
}

// The first input is one tag with an attribute of 1 MiB, which a parser must hold until the tag
// ends; the second opens 20000 elements and closes none. Both arrive in pieces of 255 bytes, as
// from the link, so the limits have to work across calls.
TEST(ReaderLimits, HugeTokensDeepNestingAndDocumentTypesStopTheParser) {
    const std::string huge_attribute = "<message from='a@example.com' x='" +
                                       std::string(1 << 20, 'a') + "'><body>x</body></message>";
    std::string nesting;
    for (int i = 0; i < 20000; ++i) nesting += "<a>";
    const std::string doctype = "<!DOCTYPE stream:stream [<!ENTITY e 'boom'>]>";
    for (const std::string* input : std::vector<const std::string*>{&huge_attribute, &nesting}) {
        RecordingListener listener;
        XmppStreamReader reader(listener, kJabber);
        ASSERT_EQ(reader.Feed(kServerHeader), 0);
        int32_t result = 0;
        // Stops at the first error. If the input ran out with the result still 0, no limit would
        // have taken effect and the next check would fail.
        for (size_t at = 0; at < input->size() && result == 0; at += 255)
            result = reader.Feed(StrView8(*input).Mid(static_cast<int32_t>(at), 255));
        EXPECT_NE(result, 0);
        EXPECT_EQ(listener.events, (Events{"header"}));
        EXPECT_EQ(reader.Parser().ParserBytes(), 0u);  // everything given back
    }
    RecordingListener listener;
    XmppStreamReader reader(listener, kJabber);
    // A document type can declare entities that expand into far more text than was sent, so it is
    // refused as such. It stands before the root element, so not even the header event is raised.
    EXPECT_EQ(reader.Feed("<?xml version='1.0'?>" + doctype + "<stream:stream>"), kErrorDoctype);
    EXPECT_TRUE(listener.events.empty());
}

// Expat remembers every element name it sees; a long stream full of new names must not make the
// parser grow without end, and stanzas keep arriving across each renewal of the parser.
TEST(ReaderLimits, ManyDistinctNamesKeepTheParserSmall) {
    RecordingListener listener;
    ExpatLimits limits;
    // A small threshold makes renewals frequent. The stanzas below add up to about 3 MB, more than
    // ten times these 256 KiB.
    limits.reset_after_bytes = int64_t{256} * 1024;
    XmppStreamReader reader(listener, kJabber, limits);
    ASSERT_EQ(reader.Feed(kServerHeader), 0);
    size_t largest = 0;
    int messages = 0;
    for (int i = 0; i < 40000; ++i) {
        // Two names per round that have not occurred before, one for an element and one for an
        // attribute, make 80000 names over the loop.
        std::string stanza = "<message from='a@example.com'><e" + std::to_string(i) + " a" +
                             std::to_string(i) + "='1'/><body>" + std::to_string(i) +
                             "</body></message>";
        // Cut across stanza boundaries, as the network does.
        for (size_t at = 0; at < stanza.size(); at += 50)
            ASSERT_EQ(reader.Feed(StrView8(stanza).Mid(static_cast<int32_t>(at), 50)), 0);
        // Measured after each stanza to catch the peak; at the end of the loop a renewal might
        // just have emptied the parser.
        largest = std::max(largest, reader.Parser().ParserBytes());
        ++messages;
    }
    // One event per message and one for the header. The exact count also rules out that a renewal,
    // which has to begin a new document, reports the header a second time.
    ASSERT_EQ(listener.events.size(), static_cast<size_t>(messages) + 1);
    for (int i = 0; i < messages; ++i)
        ASSERT_EQ(listener.events[static_cast<size_t>(i) + 1],
                  "message 4 from=a@example.com text=" + std::to_string(i));
    // Without a renewal the comparison of the messages would prove nothing about it.
    EXPECT_GT(reader.Parser().Renewals(), 0);
    // Without renewals the parser would hold about 5 MB here.
    EXPECT_LT(largest, 1u << 20);
}

// Here about 1.3 MB arrive in a single call with a threshold of 64 KiB, so the reader has to renew
// the parser part-way through the input and carry on at the right byte. Renewing just between
// calls would not reach the more than five renewals asked for.
TEST(ReaderLimits, RenewalsInsideOneLargeFeedLoseNothing) {
    std::string stream = kServerHeader;
    for (int i = 0; i < 20000; ++i)
        stream += "<message from='a@example.com'><n" + std::to_string(i) + "/><body>" +
                  std::to_string(i) + "</body></message>";
    RecordingListener listener;
    ExpatLimits limits;
    limits.reset_after_bytes = int64_t{64} * 1024;
    XmppStreamReader reader(listener, kJabber, limits);
    ASSERT_EQ(reader.Feed(stream), 0);
    EXPECT_GT(reader.Parser().Renewals(), 5);
    // The header event and 20000 messages. The numbers checked below show that none was lost,
    // doubled or moved at a renewal.
    ASSERT_EQ(listener.events.size(), 20001u);
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(listener.events[static_cast<size_t>(i) + 1],
                  "message 4 from=a@example.com text=" + std::to_string(i));
}

}  // namespace
}  // namespace quillo::xmpp
