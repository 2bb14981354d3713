#include "tests/peers/xmpp_peer.h"

#include <openssl/evp.h>

#include <cstdio>

namespace quillo::peers {

namespace xmpp_client {

std::string StreamHeader(std::string_view domain) {
    return std::string(
               "<?xml version=\"1.0\"?><stream:stream "
               "xmlns:stream=\"http://etherx.jabber.org/streams\" "
               "xmlns=\"jabber:client\" to=\"") +
           std::string(domain) + "\">";
}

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

std::string XmppPeer::Digest(std::string_view stream_id, std::string_view password) {
    const std::string joined = std::string(stream_id) + std::string(password);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(joined.data(), joined.size(), digest, &length, EVP_sha1(), nullptr) != 1)
        return {};
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

bool XmppPeer::OpenStream(std::string_view domain, std::string_view stream_id) {
    return c_.Expect(xmpp_client::StreamHeader(domain)) &&
           c_.Send(
               "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
               "xmlns:stream='http://etherx.jabber.org/streams' id='" +
               std::string(stream_id) + "' from='" + std::string(domain) + "'>");
}

bool XmppPeer::AnswerPreLogin(std::string_view user, bool offer_password, bool offer_digest) {
    if (!c_.Expect(xmpp_client::PreLogin(user))) return false;
    std::string answer =
        "<iq type='result' id='QuilloPreauth'><query xmlns='jabber:iq:auth'><username/>";
    if (offer_password) answer += "<password/>";
    if (offer_digest) answer += "<digest/>";
    return c_.Send(answer + "<resource/></query></iq>");
}

bool XmppPeer::AnswerLogin(std::string_view domain, std::string_view user,
                           std::string_view credential, bool accept) {
    if (!c_.Expect(xmpp_client::Login(domain, user, credential))) return false;
    return c_.Send(
        accept ? "<iq type='result' id='Quilloauth'/>"
               : "<iq type='error' id='Quilloauth'><error code='401' type='auth'>"
                 "<not-authorized xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
}

bool XmppPeer::AnswerRoster(std::string_view items) {
    return c_.Expect(xmpp_client::RosterRequest()) &&
           c_.Send("<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'>" +
                   std::string(items) + "</query></iq>");
}

bool XmppPeer::SignIn(std::string_view domain, std::string_view user, std::string_view password,
                      std::string_view items) {
    return OpenStream(domain, "peer-stream") && AnswerPreLogin(user, true, false) &&
           AnswerLogin(domain, user, "<password>" + std::string(password) + "</password>", true) &&
           AnswerRoster(items);
}

}  // namespace quillo::peers
