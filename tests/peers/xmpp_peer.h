// The server side of an XMPP client connection for scripted tests: checks the client's bytes
// exactly as the legacy jabber:iq:auth login writes them, and answers as a server would. The
// client texts are written out here on their own, not taken from the client's code.
#pragma once

#include <string>
#include <string_view>

#include "tests/peers/peer_connection.h"

namespace quillo::peers {

// What the client sends, byte for byte.
namespace xmpp_client {

std::string StreamHeader(std::string_view domain);
std::string PreLogin(std::string_view user);
// credential: "<digest>...</digest>", "<password>...</password>" or empty.
std::string Login(std::string_view domain, std::string_view user, std::string_view credential);
std::string RosterRequest();
std::string RosterAdd(std::string_view id, std::string_view name, std::string_view jid,
                      std::string_view group, bool google = false);
std::string RosterRemove(std::string_view id, std::string_view jid);
std::string Subscribe(std::string_view jid);
std::string Message(std::string_view to, std::string_view escaped_body);

}  // namespace xmpp_client

class XmppPeer {
  public:
    explicit XmppPeer(PeerConnection& connection) : c_(connection) {}

    // Lower-case hexadecimal SHA-1 of the stream id followed by the password (OpenSSL's).
    static std::string Digest(std::string_view stream_id, std::string_view password);

    // Reads the client's stream header for domain and answers with a header carrying stream_id.
    bool OpenStream(std::string_view domain, std::string_view stream_id);
    // Reads the pre-login query for user and answers with the fields offered.
    bool AnswerPreLogin(std::string_view user, bool offer_password, bool offer_digest);
    // Reads the login request with exactly this credential and accepts or refuses it.
    bool AnswerLogin(std::string_view domain, std::string_view user, std::string_view credential,
                     bool accept);
    // Reads the roster request and answers with these items (XML of <item> elements).
    bool AnswerRoster(std::string_view items);
    // Everything from the stream header to an accepted password login and the roster.
    bool SignIn(std::string_view domain, std::string_view user, std::string_view password,
                std::string_view items);

    bool Expect(std::string_view text) { return c_.Expect(text); }
    bool Send(std::string_view text) { return c_.Send(text); }
    PeerConnection& Connection() { return c_; }

  private:
    PeerConnection& c_;
};

}  // namespace quillo::peers
