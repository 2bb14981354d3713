// A session on a fake connection and a fake manager, driven by feeding it the server's bytes,
// with the server texts the login tests share.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/model/protocol_id.h"
#include "platform/clock.h"
#include "protocols/xmpp/xmpp_session.h"
#include "tests/protocols/xmpp/session_fakes.h"

namespace quillo::xmpp::testing {

using Lines = std::vector<std::string>;

// The client's stream header to a domain.
inline std::string Header(const std::string& domain) {
    return "<?xml version=\"1.0\"?><stream:stream "
           "xmlns:stream=\"http://etherx.jabber.org/streams\" "
           "xmlns=\"jabber:client\" to=\"" +
           domain + "\" version=\"1.0\">";
}

// An old server: its header has no version, and it announces no features.
inline const std::string kServerHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
    "xmlns:stream='http://etherx.jabber.org/streams' id='c2s-4711' from='example.com'>";
// A current server's header: its features follow.
inline const std::string kModernHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
    "xmlns:stream='http://etherx.jabber.org/streams' id='c2s-4711' from='example.com' "
    "version='1.0'>";
inline const std::string kOfferPassword =
    "<iq type='result' id='QuilloPreauth'><query xmlns='jabber:iq:auth'><username/><password/>"
    "<resource/></query></iq>";
inline const std::string kOfferBoth =
    "<iq type='result' id='QuilloPreauth'><query xmlns='jabber:iq:auth'><username/><password/>"
    "<digest/><resource/></query></iq>";
inline const std::string kAccepted = "<iq type='result' id='Quilloauth'/>";
inline const std::string kPreLogin =
    "<iq type=\"get\" id=\"QuilloPreauth\"><query xmlns=\"jabber:iq:auth\"><username>me</username>"
    "</query></iq>";
inline const std::string kRosterRequest =
    "<iq type=\"get\" id=\"Quilloroster\"><query xmlns=\"jabber:iq:roster\"/></iq>";

class SessionFixture : public ::testing::Test {
  protected:
    // A Google Talk account, or one with secure set, connects with TLS from the start.
    void Make(int32_t service, StrView8 host, StrView8 login, StrView8 password = "secret",
              bool secure = false) {
        account_ = AccountRecord(service, host, service == kGoogleTalk ? 5223 : 5222, login,
                                 password, kStatusAway, 10);
        account_.secure = service == kGoogleTalk || secure ? 1 : 0;
        link_ = LinkRecord();
        link_.exporter = exporter_;
        host_.events.clear();
        session_ = std::make_unique<XmppSession>(host_, account_, FakeLinkFactory(link_), clock_,
                                                 options_);
    }
    void Connect() {
        session_->Connect();
        session_->OnConnected();
    }
    // The server's bytes, in the pieces the connection delivers.
    void Server(const std::string& bytes) {
        for (size_t at = 0; at < bytes.size(); at += XmppSession::kChunkSize)
            session_->OnChunk(
                StrView8(bytes).Mid(static_cast<int32_t>(at), XmppSession::kChunkSize));
    }
    Lines Sent() {
        Lines sent;
        sent.swap(link_.sent);
        return sent;
    }
    // Signed in with an empty roster; everything sent and raised so far is cleared.
    void SignIn(int32_t service = kJabber) {
        Make(service, "example.com", "me@example.com");
        Connect();
        Server(kServerHeader + kOfferBoth + kAccepted +
               "<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'/></iq>");
        Sent();
        host_.events.clear();
    }
    int32_t Status() const { return session_->GetDisconnectionStatus(); }

    // The scripted servers here mostly cannot encrypt: the account allows that, as its setting
    // "allow unencrypted connection" does. The tests of the refusal clear it.
    XmppSessionOptions options_{.allow_unencrypted = true};
    // The tls-exporter data of the next sessions' TLS streams; none when empty.
    std::string exporter_;
    FakeHost host_;
    LinkRecord link_;
    platform::ManualClock clock_;
    AccountRecord account_;
    std::unique_ptr<XmppSession> session_;
};

}  // namespace quillo::xmpp::testing
