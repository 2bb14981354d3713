// The server side of an XMPP client connection for scripted tests: checks the client's bytes
// exactly as the client writes them, and answers as a server would, old (the legacy
// jabber:iq:auth login, no features) or current (features, STARTTLS, SASL, resource binding).
// The client texts are written out here on their own, not taken from the client's code, and the
// server's half of SCRAM-SHA-1 is computed here with OpenSSL.
//
// Everything the peer reads from the client is kept, split into what came in the clear and what
// came through TLS, so that tests can check what the client put on the wire.
#pragma once

#include <string>
#include <string_view>

#include "tests/peers/peer_connection.h"

namespace quillo::peers {

class TlsIdentity;

// What the client sends, byte for byte.
namespace xmpp_client {

std::string StreamHeader(std::string_view domain);
std::string PreLogin(std::string_view user);
// credential: "<digest>...</digest>", "<password>...</password>" or empty.
std::string Login(std::string_view domain, std::string_view user, std::string_view credential);
std::string StartTls();
std::string Bind();
std::string SessionRequest();
std::string RosterRequest();
std::string RosterAdd(std::string_view id, std::string_view name, std::string_view jid,
                      std::string_view group, bool google = false);
std::string RosterRemove(std::string_view id, std::string_view jid);
std::string Subscribe(std::string_view jid);
std::string Message(std::string_view to, std::string_view escaped_body);

}  // namespace xmpp_client

// Server texts for features.
namespace xmpp_server {

inline constexpr std::string_view kStartTlsFeature =
    "<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls>";
inline constexpr std::string_view kIqAuthFeature =
    "<auth xmlns='http://jabber.org/features/iq-auth'/>";
inline constexpr std::string_view kBindFeatures =
    "<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/><session "
    "xmlns='urn:ietf:params:xml:ns:xmpp-session'><optional/></session>";
// <mechanisms> with the names given, separated by spaces.
std::string Mechanisms(std::string_view names);

}  // namespace xmpp_server

// The SCRAM mechanism a client must use, and what its messages must carry.
struct ScramSpec {
    std::string mechanism = "SCRAM-SHA-1";  // SHA-256 when the name says so
    std::string gs2_header = "n,,";
    std::string binding;  // channel-binding data behind the header
};

class XmppPeer {
  public:
    explicit XmppPeer(PeerConnection& connection) : c_(connection) {}

    // Lower-case hexadecimal SHA-1 of the stream id followed by the password (OpenSSL's).
    static std::string Digest(std::string_view stream_id, std::string_view password);

    // Reads the client's stream header for domain and answers as an old server: a header with
    // stream_id and without version.
    bool OpenStream(std::string_view domain, std::string_view stream_id);
    // Reads the client's stream header and answers as a current server: a version 1.0 header
    // followed by <stream:features> with these children.
    bool OpenModernStream(std::string_view domain, std::string_view features);
    // Reads <starttls/>, answers <proceed/> and makes the server side of the handshake.
    bool UpgradeToTls(const TlsIdentity& identity);
    // Reads the pre-login query for user and answers with the fields offered.
    bool AnswerPreLogin(std::string_view user, bool offer_password, bool offer_digest);
    // Reads the login request with exactly this credential and accepts or refuses it.
    bool AnswerLogin(std::string_view domain, std::string_view user, std::string_view credential,
                     bool accept);
    // Runs the server's side of SCRAM (SCRAM-SHA-1 unless spec says otherwise) for user and
    // password (salt and 4096 iterations of its own), checks the client's proof, and ends with a
    // success that carries the server signature, or a wrong one.
    bool AnswerScram(std::string_view user, std::string_view password, bool right_signature = true,
                     const ScramSpec& spec = {});
    // Reads a PLAIN <auth> for user and password and answers success.
    bool AnswerPlain(std::string_view user, std::string_view password);
    // The stream after SASL: its header, the binding and the session, each answered.
    bool RestartAndBind(std::string_view domain);
    // Reads the roster request and answers with these items (XML of <item> elements).
    bool AnswerRoster(std::string_view items);
    // An old server's stream, the digest login accepted, and the roster.
    bool SignIn(std::string_view domain, std::string_view user, std::string_view password,
                std::string_view items);
    // Waits for the client to close; what it sends meanwhile is kept.
    bool WaitForClose();

    // Reads exactly text (and keeps it).
    bool Expect(std::string_view text);
    // Reads up to and including the delimiter into out (and keeps it).
    bool ReadUntil(std::string_view delimiter, std::string& out);
    bool Send(std::string_view text) { return c_.Send(text); }
    PeerConnection& Connection() { return c_; }

    const std::string& ReceivedInClear() const { return clear_; }
    const std::string& ReceivedOverTls() const { return secured_; }

  private:
    void Keep(const std::string& bytes) { (c_.IsTls() ? secured_ : clear_) += bytes; }
    // The base64 text of an element that starts exactly with start, up to its end tag.
    bool ReadElementText(std::string_view start, std::string_view end, std::string& text);

    PeerConnection& c_;
    std::string clear_;
    std::string secured_;
};

}  // namespace quillo::peers
