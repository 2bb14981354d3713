/*
 * Plays an XMPP server one exchange at a time: a step reads the client's next bytes, compares them
 * with a text built here, and sends the reply. Steps are chained with &&, so the first mismatch or
 * failed read ends the script before anything more is sent. Reads pass through Expect or
 * ReadUntil, which record the bytes before judging them. A script calls the steps in protocol
 * order: open a stream, optionally upgrade to TLS and open another, authenticate, then bind or
 * fetch the roster.
 */
#include "tests/peers/xmpp_peer.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>

#include "tests/peers/test_certificate_authority.h"

namespace quillo::peers {

namespace xmpp_client {

// The comparison is byte for byte, so attribute order, spacing and the double quotes matter here
// as much as the values. The element stays open, since a stream's end tag comes only when the
// stream ends.
std::string StreamHeader(std::string_view domain) {
    return std::string(
               "<?xml version=\"1.0\"?><stream:stream "
               "xmlns:stream=\"http://etherx.jabber.org/streams\" "
               "xmlns=\"jabber:client\" to=\"") +
           std::string(domain) + "\" version=\"1.0\">";
}

std::string StartTls() { return "<starttls xmlns=\"urn:ietf:params:xml:ns:xmpp-tls\"/>"; }

// The id must match the one in the reply of RestartAndBind, because an iq result is paired with
// its request by id.
std::string Bind() {
    return "<iq type=\"set\" id=\"Quillobind\"><bind xmlns=\"urn:ietf:params:xml:ns:xmpp-bind\">"
           "<resource>Quillo</resource></bind></iq>";
}

std::string SessionRequest() {
    return "<iq type=\"set\" id=\"Quillosess\"><session "
           "xmlns=\"urn:ietf:params:xml:ns:xmpp-session\"/></iq>";
}

// The user is inserted as given, without XML escaping. A name with a character such as & has to be
// passed in the escaped form that the client would send.
std::string PreLogin(std::string_view user) {
    return "<iq type=\"get\" id=\"QuilloPreauth\"><query xmlns=\"jabber:iq:auth\"><username>" +
           std::string(user) + "</username></query></iq>";
}

std::string Login(std::string_view domain, std::string_view user, std::string_view credential) {
    return "<iq type=\"set\" id=\"Quilloauth\" to=\"" + std::string(domain) +
           "\"><query xmlns=\"jabber:iq:auth\"><username>" + std::string(user) + "</username>" +
           std::string(credential) + "<resource>Quillo</resource></query></iq>";
}

std::string RosterRequest() {
    return "<iq type=\"get\" id=\"Quilloroster\"><query xmlns=\"jabber:iq:roster\"/></iq>";
}

// An empty name or group drops its attribute or element altogether: with both empty and google
// false, the item reads <item jid="a@b"></item>.
std::string RosterAdd(std::string_view id, std::string_view name, std::string_view jid,
                      std::string_view group, bool google) {
    std::string s =
        "<iq type='set' id=\"" + std::string(id) + "\"><query xmlns=\"jabber:iq:roster\"";
    if (google) s += " xmlns:gr=\"google:roster\" gr:ext=\"true\"";
    s += "><item ";
    if (!name.empty()) s += "name=\"" + std::string(name) + "\" ";
    s += "jid=\"" + std::string(jid) + "\">";
    if (!group.empty()) s += "<group>" + std::string(group) + "</group>";
    return s + "</item></query></iq>";
}

std::string RosterRemove(std::string_view id, std::string_view jid) {
    return "<iq type='set' id=\"" + std::string(id) +
           "\"><query xmlns=\"jabber:iq:roster\"><item subscription='remove' jid=\"" +
           std::string(jid) + "\"/></query></iq>";
}

std::string Subscribe(std::string_view jid) {
    return "<presence type='subscribe' to=\"" + std::string(jid) + "\"/>";
}

std::string Message(std::string_view to, std::string_view escaped_body) {
    return "<message type=\"chat\" to=\"" + std::string(to) + "\"><body>" +
           std::string(escaped_body) + "</body></message>";
}

}  // namespace xmpp_client

namespace xmpp_server {

// Takes one name per round. "PLAIN SCRAM-SHA-1" gives PLAIN first, then a rest without a space,
// which is used whole and ends the loop. Names must be separated by a single space, as two in a
// row would produce an empty mechanism element. An empty list gives an empty <mechanisms>.
std::string Mechanisms(std::string_view names) {
    std::string s = "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>";
    while (!names.empty()) {
        const size_t space = names.find(' ');
        s += "<mechanism>" + std::string(names.substr(0, space)) + "</mechanism>";
        names = space == std::string_view::npos ? std::string_view() : names.substr(space + 1);
    }
    return s + "</mechanisms>";
}

}  // namespace xmpp_server

namespace {

constexpr std::string_view kSaslNamespace = "xmlns='urn:ietf:params:xml:ns:xmpp-sasl'";

// The version attribute is what tells the client to wait for stream features; a header without it
// announces a server from before XMPP 1.0.
std::string ServerHeader(std::string_view domain, std::string_view stream_id, bool modern) {
    return "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
           "xmlns:stream='http://etherx.jabber.org/streams' id='" +
           std::string(stream_id) + "' from='" + std::string(domain) + "'" +
           (modern ? " version='1.0'>" : ">");
}

std::string Base64(std::string_view bytes) {
    // Every started group of 3 bytes becomes 4 characters, and EVP_EncodeBlock also writes a
    // terminating zero, hence the extra byte. For 20 bytes that is 4 * 7 + 1 = 29, cut to 28
    // afterwards.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(n));
    return text;
}

// Fails on characters outside the base64 alphabet and on a length that is not a multiple of 4. For
// "AAA=" the decoder reports 3 bytes; one padding character is subtracted, which leaves 2. Empty
// text succeeds with empty bytes.
bool FromBase64(std::string_view text, std::string& bytes) {
    bytes.assign(3 * (text.size() / 4) + 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0 || text.size() % 4 != 0) return false;
    // The decoder counts padding as zero bytes.
    const size_t padding =
        text.empty() ? 0 : (text.back() == '=') + (text.size() > 1 && text[text.size() - 2] == '=');
    bytes.resize(static_cast<size_t>(n) - padding);
    return true;
}

// The result is raw bytes, 20 for SHA-1 and 32 for SHA-256, and may contain zeros, so it is built
// with an explicit length.
std::string Hmac(const EVP_MD* md, std::string_view key, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(md, key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length);
    return std::string(reinterpret_cast<const char*>(out), length);
}

}  // namespace

// The stream id comes first in the hash, and it must be the id sent in the server's header for the
// client to reach the same value. The 20 digest bytes give 40 characters. Returns an empty string
// if hashing fails.
std::string XmppPeer::Digest(std::string_view stream_id, std::string_view password) {
    const std::string joined = std::string(stream_id) + std::string(password);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(joined.data(), joined.size(), digest, &length, EVP_sha1(), nullptr) != 1)
        return {};
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits and the terminating zero that snprintf writes.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

bool XmppPeer::Expect(std::string_view text) {
    std::string got;
    const bool read = c_.ReadExactly(text.size(), got);
    // Kept before the checks, so that bytes that do not match still show up in ReceivedInClear or
    // ReceivedOverTls.
    Keep(got);
    if (!read) return false;
    return got == text || c_.Fail("expected \"" + std::string(text) + "\", got \"" + got + "\"");
}

bool XmppPeer::ReadUntil(std::string_view delimiter, std::string& out) {
    const bool read = c_.ReadUntil(delimiter, out);
    Keep(out);
    return read;
}

bool XmppPeer::WaitForClose() {
    std::string rest;
    const bool closed = c_.WaitForClose(kPeerTimeoutMs, &rest);
    Keep(rest);
    return closed;
}

bool XmppPeer::OpenStream(std::string_view domain, std::string_view stream_id) {
    return Expect(xmpp_client::StreamHeader(domain)) &&
           c_.Send(ServerHeader(domain, stream_id, false));
}

// The header and the features go out in one Send. The stream id is fixed, which is enough here
// because only the legacy digest login depends on it.
bool XmppPeer::OpenModernStream(std::string_view domain, std::string_view features) {
    return Expect(xmpp_client::StreamHeader(domain)) &&
           c_.Send(ServerHeader(domain, "modern-stream", true) + "<stream:features>" +
                   std::string(features) + "</stream:features>");
}

// <proceed/> has to leave in the clear before the handshake begins, as the client starts TLS on
// reading it. Bytes read up to then count as clear text, later ones as secured.
bool XmppPeer::UpgradeToTls(const TlsIdentity& identity) {
    return Expect(xmpp_client::StartTls()) &&
           c_.Send("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>") && c_.StartTls(identity);
}

// ReadUntil leaves the end tag in text, so its length is cut off again.
bool XmppPeer::ReadElementText(std::string_view start, std::string_view end, std::string& text) {
    if (!Expect(start) || !ReadUntil(end, text)) return false;
    text.resize(text.size() - end.size());
    return true;
}

// Follows the SCRAM exchange: client-first, server-first, client-final, server-final. A mismatch
// at any point fails the connection with the offending message in the reason.
bool XmppPeer::AnswerScram(std::string_view user, std::string_view password, bool right_signature,
                           const ScramSpec& spec) {
    const bool sha256 = spec.mechanism.find("SHA-256") != std::string::npos;
    const EVP_MD* md = sha256 ? EVP_sha256() : EVP_sha1();
    // The digest length of the chosen hash, which SCRAM also uses as the length of the salted
    // password.
    const int key_size = sha256 ? 32 : 20;
    std::string text;
    std::string first;
    if (!ReadElementText("<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"" +
                             spec.mechanism + "\">",
                         "</auth>", text) ||
        !FromBase64(text, first))
        return c_.Fail("no " + spec.mechanism + " auth: " + text);
    // With the default header and user "me" the message must start with "n,,n=me,r=", followed by
    // a client nonce of at least one character. The user goes in as given, so a name with a comma
    // or an equals sign must already carry SCRAM's =2C or =3D.
    const std::string head = spec.gs2_header + "n=" + std::string(user) + ",r=";
    if (first.rfind(head, 0) != 0 || first.size() <= head.size())
        return c_.Fail("client-first message: " + first);
    // The server's nonce must begin with the client's own, or the client has to reject the
    // challenge.
    const std::string nonce = first.substr(head.size()) + "3rfcNHYJY1ZVvWVs7j";
    const std::string salt = "salt of the peer";
    const std::string server_first = "r=" + nonce + ",s=" + Base64(salt) + ",i=4096";
    std::string last;
    if (!c_.Send("<challenge " + std::string(kSaslNamespace) + ">" + Base64(server_first) +
                 "</challenge>") ||
        !ReadElementText("<response xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">", "</response>",
                         text) ||
        !FromBase64(text, last))
        return c_.Fail("no SCRAM response: " + text);
    // The client repeats its header and any channel-binding data here, which shows that neither
    // was altered on the way. With the default spec this part starts with "c=biws", the base64 of
    // "n,,".
    const std::string without_proof = "c=" + Base64(spec.gs2_header + spec.binding) + ",r=" + nonce;
    std::string proof;
    if (last.rfind(without_proof + ",p=", 0) != 0 ||
        !FromBase64(std::string_view(last).substr(without_proof.size() + 3), proof))
        return c_.Fail("client-final message: " + last);

    // Salt and iteration count must equal those announced in server_first; with other values even
    // the right password would give a different key.
    std::string salted(static_cast<size_t>(key_size), '\0');
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()),
                      static_cast<int>(salt.size()), 4096, md, key_size,
                      reinterpret_cast<unsigned char*>(salted.data()));
    // Both sides sign this text: the client's first message without its header, the server's
    // challenge, and the client's last message without the proof.
    const std::string auth =
        first.substr(spec.gs2_header.size()) + "," + server_first + "," + without_proof;
    const std::string client_key = Hmac(md, salted, "Client Key");
    unsigned char stored[EVP_MAX_MD_SIZE];
    unsigned int stored_length = 0;
    EVP_Digest(client_key.data(), client_key.size(), stored, &stored_length, md, nullptr);
    const std::string signature =
        Hmac(md, std::string_view(reinterpret_cast<const char*>(stored), stored_length), auth);
    // The proof is the client key XORed with the signature, so a second XOR gives the key back. A
    // proof of the wrong length keeps that length and fails the comparison.
    std::string recovered = proof;
    for (size_t i = 0; i < recovered.size() && i < signature.size(); ++i)
        recovered[i] = static_cast<char>(recovered[i] ^ signature[i]);
    if (recovered != client_key) return c_.Fail("the client's proof is wrong");
    std::string server_signature = Hmac(md, Hmac(md, salted, "Server Key"), auth);
    // Flipping one bit keeps the length and the encoding valid, so the client can notice only by
    // computing the signature itself.
    if (!right_signature) server_signature[0] = static_cast<char>(server_signature[0] ^ 1);
    // Encoded twice: the signature as a value within the SCRAM message, then the whole message for
    // its XML element.
    return c_.Send("<success " + std::string(kSaslNamespace) + ">" +
                   Base64("v=" + Base64(server_signature)) + "</success>");
}

// The zero bytes are appended one by one because a string literal would end at the first. The part
// before the first zero, the authorization identity, is empty. For "me" and "pw" the payload has 6
// bytes and 8 base64 characters.
bool XmppPeer::AnswerPlain(std::string_view user, std::string_view password) {
    std::string payload;
    payload += '\0';
    payload += user;
    payload += '\0';
    payload += password;
    return Expect("<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"PLAIN\">" +
                  Base64(payload) + "</auth>") &&
           c_.Send("<success " + std::string(kSaslNamespace) + "/>");
}

// The client must open a new stream after SASL succeeds, so this starts with a header again. The
// assigned address is me@domain/Quillo whatever user signed in, and its resource matches the one
// Bind asks for.
bool XmppPeer::RestartAndBind(std::string_view domain) {
    return OpenModernStream(domain, xmpp_server::kBindFeatures) && Expect(xmpp_client::Bind()) &&
           c_.Send(
               "<iq type='result' id='Quillobind'><bind "
               "xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>me@" +
               std::string(domain) + "/Quillo</jid></bind></iq>") &&
           Expect(xmpp_client::SessionRequest()) && c_.Send("<iq type='result' id='Quillosess'/>");
}

bool XmppPeer::AnswerPreLogin(std::string_view user, bool offer_password, bool offer_digest) {
    if (!Expect(xmpp_client::PreLogin(user))) return false;
    std::string answer =
        "<iq type='result' id='QuilloPreauth'><query xmlns='jabber:iq:auth'><username/>";
    if (offer_password) answer += "<password/>";
    if (offer_digest) answer += "<digest/>";
    return c_.Send(answer + "<resource/></query></iq>");
}

// The result tells whether the exchange went as scripted, so a refusal that was sent also returns
// true.
bool XmppPeer::AnswerLogin(std::string_view domain, std::string_view user,
                           std::string_view credential, bool accept) {
    if (!Expect(xmpp_client::Login(domain, user, credential))) return false;
    return c_.Send(
        accept ? "<iq type='result' id='Quilloauth'/>"
               : "<iq type='error' id='Quilloauth'><error code='401' type='auth'>"
                 "<not-authorized xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
}

bool XmppPeer::AnswerRoster(std::string_view items) {
    return Expect(xmpp_client::RosterRequest()) &&
           c_.Send("<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'>" +
                   std::string(items) + "</query></iq>");
}

// The same stream id goes into the header and the digest; if they differed, a correct client would
// fail AnswerLogin. Both login fields are offered, and the client is expected to choose the digest
// over the plain password.
bool XmppPeer::SignIn(std::string_view domain, std::string_view user, std::string_view password,
                      std::string_view items) {
    return OpenStream(domain, "peer-stream") && AnswerPreLogin(user, true, true) &&
           AnswerLogin(domain, user, "<digest>" + Digest("peer-stream", password) + "</digest>",
                       true) &&
           AnswerRoster(items);
}

}  // namespace quillo::peers
