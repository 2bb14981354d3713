// The login against current servers on a fake connection: STARTTLS first, then the legacy login
// or SASL, never the password in clear; and a server that skips a step gets nowhere.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "core/model/protocol_id.h"
#include "core/session/disconnection_status.h"
#include "core/session/event_codes.h"
#include "core/text/base64.h"
#include "tests/protocols/xmpp/session_fixture.h"

namespace quillo::xmpp {
namespace {

using testing::Header;
using testing::kModernHeader;
using testing::kOfferBoth;
using testing::kOfferPassword;
using testing::kPreLogin;
using testing::kRosterRequest;
using testing::kServerHeader;
using testing::Lines;

// Single quotes mark what the tests feed in as the server. The strings with double quotes are what
// the client must write, compared as exact text, so their quoting and attribute order count.
const std::string kTls = "xmlns='urn:ietf:params:xml:ns:xmpp-tls'";
const std::string kSasl = "xmlns='urn:ietf:params:xml:ns:xmpp-sasl'";
const std::string kStartTlsFeature =
    "<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls>";
const std::string kIqAuthFeature = "<auth xmlns='http://jabber.org/features/iq-auth'/>";
const std::string kStartTls = "<starttls xmlns=\"urn:ietf:params:xml:ns:xmpp-tls\"/>";
const std::string kBind =
    "<iq type=\"set\" id=\"Quillobind\"><bind xmlns=\"urn:ietf:params:xml:ns:xmpp-bind\">"
    "<resource>Quillo</resource></bind></iq>";
const std::string kSessionRequest =
    "<iq type=\"set\" id=\"Quillosess\"><session xmlns=\"urn:ietf:params:xml:ns:xmpp-session\"/>"
    "</iq>";
// The event line expected once a sign-in is complete: after the legacy login is accepted, or after
// the last of binding and session.
const std::string kSignedIn = "contact 8 id=me@example.com status=0";

// An empty inner still gives a features element, one that offers nothing; the session must then
// end the login rather than wait.
std::string Features(const std::string& inner) {
    return "<stream:features>" + inner + "</stream:features>";
}

// Keeps the order of names, so a test can list a weaker mechanism first and show that the client's
// choice does not follow the server's order.
std::string Mechanisms(std::initializer_list<const char*> names) {
    std::string s = "<mechanisms " + kSasl + ">";
    for (const char* name : names) s += std::string("<mechanism>") + name + "</mechanism>";
    return s + "</mechanisms>";
}

// The event line of a notice to the user; it has no sender, hence the empty from.
std::string Notice(const std::string& text) { return "message 10 from= text=" + text; }

// Expected with two statuses: kDisconnectLoginRefused where unencrypted logins are allowed but the
// offer would expose the password, kDisconnectFailed where allow_unencrypted is false.
const std::string kNoEncryption =
    Notice("The server offers no encryption; the password was not sent.");

class LoginTest : public testing::SessionFixture {
  protected:
    // Connected with a current server whose first features are inner.
    void Offer(const std::string& inner, bool secure = false) {
        Make(kJabber, "example.com", "me@example.com", "secret", secure);
        Connect();
        // Takes the client's stream header off the record, so that it does not show up in the
        // caller's first Sent().
        Sent();
        Server(kModernHeader + Features(inner));
    }
    // Through STARTTLS up to the features of the stream under TLS.
    void UpgradeThenOffer(const std::string& inner) {
        // PLAIN is offered in clear beside STARTTLS, so the check that follows also shows that the
        // password is held back until the upgrade. A failed ASSERT here leaves just this helper,
        // not the test that called it.
        Offer(kStartTlsFeature + Mechanisms({"PLAIN"}));
        ASSERT_EQ(Sent(), (Lines{kStartTls}));
        Server("<proceed " + kTls + "/>");
        ASSERT_EQ(link_.tls_starts, 1);
        // The fake link does no handshake: the test reports its end itself. Only then does the
        // session count as encrypted and open a new stream with a second header.
        session_->OnConnected();
        ASSERT_EQ(Sent(), (Lines{Header("example.com")}));
        ASSERT_TRUE(session_->IsEncrypted());
        Server(kModernHeader + Features(inner));
    }
    // The bytes an <auth> element carries, decoded.
    static std::string AuthPayload(const std::string& sent, const std::string& mechanism) {
        const std::string start =
            "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"" + mechanism + "\">";
        // 7 is the length of the closing auth tag, which is cut off below. Checking the size first
        // keeps that unsigned subtraction from wrapping around. Failures come back as text, which
        // the caller's comparison then rejects: "not an auth" starts with "not", where "n,," is
        // expected.
        if (sent.rfind(start, 0) != 0 || sent.size() < start.size() + 7) return "not an auth";
        StrBuf8<256> decoded;
        const std::string text = sent.substr(start.size(), sent.size() - start.size() - 7);
        return DecodeBase64(text, decoded) ? decoded.ToStd() : "bad base64";
    }
};

// Each row is a new session given one set of features; secure means encrypted from the start,
// without STARTTLS. The order of preference shows in the pairs: with PLAIN and the legacy login on
// offer in clear, the legacy one is taken; with PLAIN and DIGEST-MD5 alone, nothing is sent.
TEST_F(LoginTest, WhatTheFeaturesLeadTo) {
    struct Case {
        const char* what;
        bool secure;
        std::string features;
        std::string first_sent;  // empty: nothing
        int32_t status;
        std::string event;
    } cases[] = {
        {"STARTTLS comes before every login", false,
         kStartTlsFeature + Mechanisms({"SCRAM-SHA-1", "PLAIN"}) + kIqAuthFeature, kStartTls,
         kNotDisconnected, ""},
        {"unencrypted: the legacy login, for its digest", false,
         Mechanisms({"PLAIN"}) + kIqAuthFeature, kPreLogin, kNotDisconnected, ""},
        {"unencrypted: PLAIN alone is refused", false, Mechanisms({"PLAIN", "DIGEST-MD5"}), "",
         kDisconnectLoginRefused, kNoEncryption},
        {"unencrypted: nothing at all", false, "", "", kDisconnectLoginRefused, kNoEncryption},
        {"encrypted: the legacy login before SASL", true,
         Mechanisms({"SCRAM-SHA-1", "PLAIN"}) + kIqAuthFeature, kPreLogin, kNotDisconnected, ""},
        {"encrypted: STARTTLS offered again is not taken", true,
         kStartTlsFeature + Mechanisms({"PLAIN"}),
         "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"PLAIN\">AG1lAHNlY3JldA=="
         "</auth>",
         kNotDisconnected, ""},
        {"encrypted: no method this client knows", true, Mechanisms({"EXTERNAL"}), "",
         kDisconnectLoginRefused,
         Notice("The server offers no login method that Quillo supports.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offer(c.features, c.secure);
        const Lines sent = Sent();
        // An empty string in a row stands for an empty list; Lines{""} would instead expect one
        // empty line.
        EXPECT_EQ(sent, c.first_sent.empty() ? Lines{} : Lines{c.first_sent});
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(host_.events, c.event.empty() ? Lines{} : Lines{c.event});
    }
}

// The option rules out the method as well as the password: even SCRAM, which never transmits the
// password, is not started in clear. With the option on, the same kind of offer is taken, as the
// first row of the SCRAM test below shows.
TEST_F(LoginTest, WithoutEncryptionNothingIsSentUnlessTheAccountAllowsIt) {
    options_.allow_unencrypted = false;
    const std::string offers[] = {
        Mechanisms({"SCRAM-SHA-1"}) + kIqAuthFeature,
        Mechanisms({"SCRAM-SHA-256", "PLAIN"}),
        "",
    };
    for (const std::string& features : offers) {
        SCOPED_TRACE(features);
        Offer(features);
        EXPECT_EQ(Sent(), Lines{});
        EXPECT_EQ(Status(), kDisconnectFailed);
        EXPECT_EQ(host_.events, (Lines{kNoEncryption}));
    }
    // An old server announces nothing: it is refused at its header.
    Make(kJabber, "example.com", "me@example.com");
    Connect();
    EXPECT_EQ(Sent(), (Lines{Header("example.com")}));
    Server(kServerHeader + kOfferBoth);
    // Where unencrypted logins are allowed, this header makes the client send kPreLogin; here not
    // even that request goes out.
    EXPECT_EQ(Sent(), Lines{});
    EXPECT_EQ(Status(), kDisconnectFailed);
    EXPECT_EQ(host_.events, (Lines{kNoEncryption}));
    // STARTTLS offered: it is taken, and the login goes on under TLS.
    UpgradeThenOffer(Mechanisms({"SCRAM-SHA-1"}));
    EXPECT_EQ(Status(), kNotDisconnected);
    // Only the number of lines is checked, because the first SCRAM message carries a random nonce
    // and its text differs each time.
    EXPECT_EQ(Sent().size(), 1u);
}

// The header is the start of the client's first SCRAM message and tells the server about channel
// binding: "n" for a client that cannot bind, "y" for one that could but saw no -PLUS offered,
// "p=" for one that binds and by which method. A server that did offer -PLUS can tell from a "y"
// that its list was changed on the way.
TEST_F(LoginTest, TheStrongestScramIsChosenWithAFreshNonce) {
    // Handed to the session as the TLS binding data. The rows depend only on whether it is empty:
    // empty means that the stream cannot be bound.
    const std::string exporter(32, 'x');
    const struct {
        const char* what;
        std::initializer_list<const char*> offered;
        bool secure;
        std::string binding;
        std::string mechanism;  // empty: refused
        std::string header;
    } cases[] = {
        {"in clear nothing is bound",
         {"PLAIN", "SCRAM-SHA-1-PLUS", "SCRAM-SHA-1"},
         false,
         "",
         "SCRAM-SHA-1",
         "n,,"},
        {"SHA-256 before SHA-1",
         {"SCRAM-SHA-1", "SCRAM-SHA-256"},
         false,
         "",
         "SCRAM-SHA-256",
         "n,,"},
        {"bound to the TLS stream",
         {"PLAIN", "SCRAM-SHA-1-PLUS", "SCRAM-SHA-1"},
         true,
         exporter,
         "SCRAM-SHA-1-PLUS",
         "p=tls-exporter,,"},
        {"the strongest of all",
         {"SCRAM-SHA-1-PLUS", "SCRAM-SHA-256-PLUS", "SCRAM-SHA-256", "SCRAM-SHA-1"},
         true,
         exporter,
         "SCRAM-SHA-256-PLUS",
         "p=tls-exporter,,"},
        {"bindable, but no -PLUS offered: the server learns that",
         {"SCRAM-SHA-256", "PLAIN"},
         true,
         exporter,
         "SCRAM-SHA-256",
         "y,,"},
        {"a -PLUS offered that this stream cannot bind: nothing weaker",
         {"PLAIN", "SCRAM-SHA-1-PLUS", "SCRAM-SHA-1"},
         true,
         "",
         "",
         ""},
    };
    // The newest nonce and the one before it. Both start empty, so the first comparison holds
    // trivially: the pattern below demands 24 characters.
    std::string nonces[2];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exporter_ = c.binding;
        Offer(Mechanisms(c.offered), c.secure);
        const Lines sent = Sent();
        // PLAIN and SCRAM-SHA-1 are on offer too and the stream is encrypted, yet the client must
        // not fall back to them. Nothing was sent, so there is no message to take apart.
        if (c.mechanism.empty()) {
            EXPECT_EQ(sent, Lines{});
            EXPECT_EQ(Status(), kDisconnectFailed);
            EXPECT_EQ(host_.events,
                      (Lines{Notice("The server asks for a login bound to the secure connection "
                                    "that Quillo cannot make on this connection; the password "
                                    "was not sent.")}));
            continue;
        }
        // Guards the sent[0] below; an ASSERT, since going on with an empty list would read past
        // its end.
        ASSERT_EQ(sent.size(), 1u);
        const std::string first = AuthPayload(sent[0], c.mechanism);
        ASSERT_EQ(first.substr(0, c.header.size()), c.header) << first;
        // Needs a name of its own: match keeps iterators into this string, so it must outlive the
        // reading of match[1].
        const std::string bare = first.substr(c.header.size());
        std::smatch match;
        // The whole text must match, so nothing may follow the nonce. The name is the part of the
        // address before the @. 24 base64 characters without padding are what 18 bytes give: 24 *
        // 6 / 8.
        ASSERT_TRUE(std::regex_match(bare, match, std::regex("n=me,r=([A-Za-z0-9+/]{24})")))
            << first;
        // Moves the last nonce back before storing the new one. After the second row, nonces[0] is
        // from that row and nonces[1] from the first, so each is compared with its predecessor
        // only.
        nonces[1] = nonces[0];
        nonces[0] = match[1];
        EXPECT_NE(nonces[0], nonces[1]);
    }
}

TEST_F(LoginTest, StartTlsThenTheLegacyLoginWithThePassword) {
    UpgradeThenOffer(Mechanisms({"SCRAM-SHA-1", "PLAIN"}) + kIqAuthFeature);
    EXPECT_EQ(Sent(), (Lines{kPreLogin}));
    // In clear this same offer ends the login; under TLS the password is sent. SCRAM and PLAIN
    // were on offer as well, but the legacy login goes first.
    Server(kOfferPassword);
    EXPECT_EQ(Sent(), (Lines{"<iq type=\"set\" id=\"Quilloauth\" to=\"example.com\"><query "
                             "xmlns=\"jabber:iq:auth\"><username>me</username><password>secret"
                             "</password><resource>Quillo</resource></query></iq>"}));
    // The login request is out but not yet answered, so the user's commands must still be held
    // off.
    EXPECT_FALSE(session_->ReadyToSend());
    Server(testing::kAccepted);
    EXPECT_EQ(host_.events, (Lines{kSignedIn}));
    EXPECT_EQ(Sent(), (Lines{kRosterRequest}));
    // The roster request is out: the user's commands can follow it.
    EXPECT_TRUE(session_->ReadyToSend());
}

// Each answer of the server may open only the next step, and Sent() is read after each one, so a
// request sent too early or twice would show up.
TEST_F(LoginTest, PlainOverTlsThenRestartBindingAndSession) {
    UpgradeThenOffer(Mechanisms({"PLAIN"}));
    EXPECT_EQ(Sent(), (Lines{"<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" "
                             "mechanism=\"PLAIN\">AG1lAHNlY3JldA==</auth>"}));
    Server("<success " + kSasl + "/>");
    // A new stream, read from its first byte by a new reader.
    EXPECT_EQ(Sent(), (Lines{Header("example.com")}));
    // Delivered apart from the features, unlike in the other tests, so the new reader has to keep
    // its state from one delivery to the next.
    Server(kModernHeader);
    // The session is marked as optional, yet the client asks for it all the same.
    Server(
        Features("<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/><session "
                 "xmlns='urn:ietf:params:xml:ns:xmpp-session'><optional/></session>"));
    EXPECT_EQ(Sent(), (Lines{kBind}));
    Server(
        "<iq type='result' id='Quillobind'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
        "<jid>me@example.com/Quillo</jid></bind></iq>");
    EXPECT_EQ(Sent(), (Lines{kSessionRequest}));
    // Binding alone is not the sign-in when a session was offered: the event has to wait for the
    // answer to the session request.
    EXPECT_TRUE(host_.events.empty());
    Server("<iq type='result' id='Quillosess'/>");
    EXPECT_EQ(host_.events, (Lines{kSignedIn}));
    EXPECT_EQ(Sent(), (Lines{kRosterRequest}));
    Server(
        "<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'><item "
        "jid='ann@example.com'/></query></iq>");
    // The saved status, then carbons of the account's other devices.
    EXPECT_EQ(Sent(), (Lines{"<presence><show>away</show><priority>5</priority></presence>",
                             "<iq type=\"set\" id=\"Quillocarbons\"><enable "
                             "xmlns=\"urn:xmpp:carbons:2\"/></iq>"}));
    EXPECT_TRUE(session_->IsSignedIn());
}

TEST_F(LoginTest, WithoutASessionOfferTheBindingSignsIn) {
    UpgradeThenOffer(Mechanisms({"PLAIN"}));
    Server("<success " + kSasl + "/>");
    Server(kModernHeader + Features("<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"));
    // Drops the new stream header and the binding request together; only what follows the
    // binding's answer matters here.
    Sent();
    // The answer names no address, and the binding counts all the same.
    Server("<iq type='result' id='Quillobind'/>");
    EXPECT_EQ(host_.events, (Lines{kSignedIn}));
    EXPECT_EQ(Sent(), (Lines{kRosterRequest}));
}

// The password has been accepted in every row, so the status is kDisconnectFailed and not
// kDisconnectLoginRefused, and no sign-in is reported.
TEST_F(LoginTest, BindingThatFailsEndsTheSession) {
    struct Case {
        const char* what;
        std::string features;
        std::string answer;
    } cases[] = {
        {"no binding offered", "", ""},
        {"binding refused", "<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>",
         "<iq type='error' id='Quillobind'/>"},
        {"session refused",
         "<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/><session "
         "xmlns='urn:ietf:params:xml:ns:xmpp-session'/>",
         "<iq type='result' id='Quillobind'/><iq type='error' id='Quillosess'/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpgradeThenOffer(Mechanisms({"PLAIN"}));
        Server("<success " + kSasl + "/>");
        Server(kModernHeader + Features(c.features));
        // In the last row both answers come in one delivery: the session must act on the binding's
        // result, sending its session request, before it reads the error that refuses it. In the
        // first row the session has already ended and the answer is empty.
        Server(c.answer);
        EXPECT_EQ(Status(), kDisconnectFailed);
        EXPECT_TRUE(host_.events.empty());
    }
}

TEST_F(LoginTest, AnOldServerThatOffersOnlyThePasswordGetsNoLogin) {
    Make(kJabber, "example.com", "me@example.com");
    Connect();
    Server(kServerHeader + kOfferPassword);
    // Asking for the login methods is allowed in clear; it is the answer, with the password as the
    // only method, that ends the login.
    EXPECT_EQ(Sent(), (Lines{Header("example.com"), kPreLogin}));
    EXPECT_EQ(Status(), kDisconnectLoginRefused);
    EXPECT_EQ(host_.events, (Lines{kNoEncryption}));
    // The close that follows changes nothing.
    session_->OnClosed(kClosedByPeer);
    EXPECT_EQ(Status(), kDisconnectLoginRefused);
    // The host hears of the end once, although the session ended itself and the connection then
    // closed as well.
    EXPECT_EQ(host_.disconnection_notes, 1);
}

// What stands behind proceed arrived in clear. Read on, it would pass for part of the encrypted
// stream, so the session drops it and goes on waiting for the handshake.
TEST_F(LoginTest, WhatFollowsProceedInTheSameDeliveryIsNotRead) {
    Offer(kStartTlsFeature);
    Sent();
    Server("<proceed " + kTls + "/>" + testing::kAccepted +
           "<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'/></iq>");
    EXPECT_TRUE(host_.events.empty());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Status(), kNotDisconnected);
}

TEST_F(LoginTest, StartTlsFailures) {
    const std::string tls_failed = Notice(
        "The secure connection to the server could not be set up (its certificate may not be "
        "trusted); the password was not sent.");
    struct Case {
        const char* what;
        bool upgrade_starts;
        std::string answer;
        bool close;
        std::string event;
    } cases[] = {
        {"the server refuses", true, "<failure " + kTls + "/>", false,
         Notice("The server could not start encryption; the password was not sent.")},
        {"the upgrade cannot start", false, "<proceed " + kTls + "/>", false, tls_failed},
        {"the handshake fails (untrusted certificate)", true, "<proceed " + kTls + "/>", true,
         tls_failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offer(kStartTlsFeature);
        // Set before the answer is delivered, since proceed is what makes the session start the
        // upgrade.
        link_.tls_result = c.upgrade_starts;
        Server(c.answer);
        // Closed before any OnConnected, which is how a failed handshake looks to the session.
        if (c.close) session_->OnClosed(kClosedOnError);
        EXPECT_EQ(Status(), kDisconnectFailed);
        EXPECT_EQ(host_.events, (Lines{c.event}));
        // The request for STARTTLS is still on the record, as Offer was not followed by Sent().
        // Nothing may come after it: no new header and no login in clear.
        EXPECT_EQ(Sent(), (Lines{kStartTls}));
    }
}

// A server (or someone between it and the client) that answers out of turn gets no sign-in.
TEST_F(LoginTest, StepsOutOfTurnAreNotTaken) {
    // Accepted before the login request was even sent.
    Make(kJabber, "example.com", "me@example.com");
    Connect();
    // The server's header only leads to the question for login methods, so the acceptance answers
    // a request not yet made. The message is not passed on to the host either, because nobody is
    // signed in.
    Server(kServerHeader + testing::kAccepted + "<message from='a@b.c'><body>x</body></message>");
    EXPECT_TRUE(host_.events.empty());
    EXPECT_EQ(Sent(), (Lines{Header("example.com"), kPreLogin}));

    // SASL results and bindings before any SASL exchange.
    Offer(kStartTlsFeature);
    // The session waits for proceed here. These answers belong to later steps and are ignored
    // without ending it, unlike the success below, which is taken as a failed login.
    Server("<challenge " + kSasl +
           ">YQ==</challenge><iq type='result' id='Quillobind'/>"
           "<iq type='result' id='Quillosess'/>" +
           testing::kAccepted);
    EXPECT_EQ(Sent(), (Lines{kStartTls}));
    EXPECT_TRUE(host_.events.empty());
    Server("<success " + kSasl + "/>");
    EXPECT_EQ(Status(), kDisconnectLoginRefused);
    EXPECT_TRUE(Sent().empty());

    // A <proceed/> nobody asked for.
    Offer(Mechanisms({"PLAIN"}) + kIqAuthFeature);
    Sent();
    Server("<proceed " + kTls + "/>");
    // The client chose the legacy login, so it must not start TLS on the server's word; the
    // session ends instead.
    EXPECT_EQ(link_.tls_starts, 0);
    EXPECT_EQ(Status(), kDisconnectFailed);
}

// In SCRAM the server's nonce must begin with the client's, and its last message must prove that
// it knows the password too. The second row's challenge is a fixed text, which cannot match a
// nonce made anew for each session. A success that comes before the server's proof must not count
// as a login.
TEST_F(LoginTest, ScramAnswersThatDoNotHoldUp) {
    struct Case {
        const char* what;
        std::string server;  // after the client's first message
        std::string event;
    } cases[] = {
        {"a challenge that is not base64", "<challenge " + kSasl + ">cj1h!</challenge>",
         Notice("The server's login challenge was not acceptable; the login was stopped.")},
        {"a nonce that is not the client's",
         "<challenge " + kSasl + ">cj1hYmMscz1RU1hDUitRNnNlazhiZjkyLGk9NDA5Ng==</challenge>",
         Notice("The server's login challenge was not acceptable; the login was stopped.")},
        {"success before the proof", "<success " + kSasl + "/>",
         Notice("The server could not prove that it knows the password; the login was stopped.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Offer(kStartTlsFeature);
        Server("<proceed " + kTls + "/>");
        session_->OnConnected();
        Server(kModernHeader + Features(Mechanisms({"SCRAM-SHA-1"})));
        // Drops the header and the client's first message, so the last check shows that no proof
        // was sent in reply to the bad answer.
        Sent();
        Server(c.server);
        EXPECT_EQ(Status(), kDisconnectLoginRefused);
        EXPECT_EQ(host_.events, (Lines{c.event}));
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(LoginTest, SaslFailureIsARefusedLogin) {
    UpgradeThenOffer(Mechanisms({"PLAIN"}));
    Server("<failure " + kSasl + "><not-authorized/></failure>");
    EXPECT_EQ(Status(), kDisconnectLoginRefused);
    // No notice goes with a plain refusal by the server; the status alone reports it.
    EXPECT_TRUE(host_.events.empty());
}

TEST_F(LoginTest, CommandsWaitForTheSignIn) {
    Offer(kStartTlsFeature);
    // Takes the STARTTLS request off the record, so anything found at the end was written by one
    // of the commands.
    Sent();
    ContactRecord ann = testing::Contact("ann@example.com", "Ann");
    MessageRecord message(ann);
    message.SetText("hello");
    session_->SendMessage(message);
    session_->SetStatus(kStatusAway);
    session_->SetStatusWithText(kStatusAway, "out");
    session_->AddContact(ann);
    session_->RemoveContact(ann);
    session_->RenameContact(ann);
    session_->RequestAuthorisation(ann);
    // AnswerAuthorisation gets its answer in the record's code, here a grant; the earlier calls
    // used the record without it.
    ann.code = ImEvent::AuthorisationGrant;
    session_->AnswerAuthorisation(ann);
    session_->KeepAlive();
    EXPECT_TRUE(Sent().empty());
    // The changes to contacts are not queued for later either: before the sign-in they leave
    // nothing pending.
    EXPECT_EQ(session_->PendingChanges(), 0);
}

}  // namespace
}  // namespace quillo::xmpp
