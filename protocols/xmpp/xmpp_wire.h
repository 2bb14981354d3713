// The fixed texts of the client's side of the stream.
#pragma once

#include "core/text/str.h"

namespace quillo::xmpp::wire {

inline constexpr StrView8 kLoginId = "Quilloauth";
inline constexpr StrView8 kPreLoginId = "QuilloPreauth";
inline constexpr StrView8 kRosterId = "Quilloroster";
inline constexpr StrView8 kBindId = "Quillobind";
inline constexpr StrView8 kSessionId = "Quillosess";
inline constexpr StrView8 kResource = "Quillo";

// The version attribute asks a current server for its features (STARTTLS, SASL); an old one
// ignores it.
inline constexpr StrView8 kStreamHeader =
    "<?xml version=\"1.0\"?><stream:stream xmlns:stream=\"http://etherx.jabber.org/streams\" "
    "xmlns=\"jabber:client\" to=\"%S\" version=\"1.0\">";
inline constexpr StrView8 kStartTls = "<starttls xmlns=\"urn:ietf:params:xml:ns:xmpp-tls\"/>";
// The mechanism's name and its initial response (base64).
inline constexpr StrView8 kSaslAuth =
    "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"%S\">%S</auth>";
inline constexpr StrView8 kSaslResponse =
    "<response xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">%S</response>";
inline constexpr StrView8 kBind =
    "<iq type=\"set\" id=\"Quillobind\"><bind xmlns=\"urn:ietf:params:xml:ns:xmpp-bind\">"
    "<resource>%S</resource></bind></iq>";
inline constexpr StrView8 kSessionRequest =
    "<iq type=\"set\" id=\"Quillosess\"><session xmlns=\"urn:ietf:params:xml:ns:xmpp-session\"/>"
    "</iq>";
inline constexpr StrView8 kPreLoginQuery =
    "<iq type=\"get\" id=\"QuilloPreauth\"><query xmlns=\"jabber:iq:auth\"><username>%S</username>"
    "</query></iq>";
inline constexpr StrView8 kLoginStart =
    "<iq type=\"set\" id=\"Quilloauth\" to=\"%S\"><query xmlns=\"jabber:iq:auth\"><username>%S"
    "</username>";
inline constexpr StrView8 kLoginDigest = "<digest>%S</digest>";
inline constexpr StrView8 kLoginPassword = "<password>%S</password>";
inline constexpr StrView8 kLoginEnd = "<resource>%S</resource></query></iq>";
inline constexpr StrView8 kRosterRequest =
    "<iq type=\"get\" id=\"Quilloroster\"><query xmlns=\"jabber:iq:roster\"/></iq>";

inline constexpr StrView8 kStreamEnd = "</stream:stream>";
inline constexpr StrView8 kLoggedOut =
    "<presence type=\"unavailable\"><status>Logged out</status></presence>";
// Invisible: servers that do not know type "invisible" (most, Prosody among them) refuse it or
// take it as available, so the user would stay visible. An unavailable presence without status
// hides the user from every contact; the stream stays signed in, and a server that copies
// messages to all the account's resources (carbons) still delivers them.
inline constexpr StrView8 kInvisible = "<presence type=\"unavailable\"/>";
// Own presence by status code 0..6, without and with a status text.
inline constexpr StrView8 kPresence[] = {
    kLoggedOut,
    "<presence><status>Logged in</status><priority>5</priority></presence>",
    "<presence><show>dnd</show><priority>5</priority></presence>",
    "<presence><show>chat</show><priority>5</priority></presence>",
    "<presence><show>xa</show><priority>5</priority></presence>",
    "<presence><show>away</show><priority>5</priority></presence>",
    kInvisible,
};
inline constexpr StrView8 kPresenceWithText[] = {
    kLoggedOut,
    "<presence><status>%S</status><priority>5</priority></presence>",
    "<presence><show>dnd</show><status>%S</status><priority>5</priority></presence>",
    "<presence><show>chat</show><status>%S</status><priority>5</priority></presence>",
    "<presence><show>xa</show><status>%S</status><priority>5</priority></presence>",
    "<presence><show>away</show><status>%S</status><priority>5</priority></presence>",
    kInvisible,
};

// A chat message: recipient, id (XmppMessageId), text. It ends the user's typing and asks for a
// delivery receipt.
inline constexpr StrView8 kMessage =
    "<message type=\"chat\" to=\"%S\" id=\"%S\"><body>%S</body>"
    "<active xmlns=\"http://jabber.org/protocol/chatstates\"/>"
    "<request xmlns=\"urn:xmpp:receipts\"/></message>";
// The user's typing without a message, by ChatState (active, composing, paused): recipient.
inline constexpr StrView8 kChatState[] = {
    "<message type=\"chat\" to=\"%S\"><active xmlns=\"http://jabber.org/protocol/chatstates\"/>"
    "</message>",
    "<message type=\"chat\" to=\"%S\"><composing "
    "xmlns=\"http://jabber.org/protocol/chatstates\"/></message>",
    "<message type=\"chat\" to=\"%S\"><paused xmlns=\"http://jabber.org/protocol/chatstates\"/>"
    "</message>",
};
// The receipt for a message that asked for one: its sender (with resource), its id.
inline constexpr StrView8 kReceipt =
    "<message to=\"%S\"><received xmlns=\"urn:xmpp:receipts\" id=\"%S\"/></message>";
inline constexpr StrView8 kSubscribed = "<presence type='subscribed' to=\"%S\"/>";
inline constexpr StrView8 kUnsubscribed = "<presence type='unsubscribed' to=\"%S\"/>";
inline constexpr StrView8 kSubscribe = "<presence type='subscribe' to=\"%S\"/>";

inline constexpr StrView8 kRosterSet =
    "<iq type='set' id=\"%S\"><query xmlns=\"jabber:iq:roster\"><item ";
inline constexpr StrView8 kRosterSetGoogle =
    "<iq type='set' id=\"%S\"><query xmlns=\"jabber:iq:roster\" xmlns:gr=\"google:roster\" "
    "gr:ext=\"true\"><item ";
inline constexpr StrView8 kRosterItemName = "name=\"%S\" ";
inline constexpr StrView8 kRosterItemJid = "jid=\"%S\">";
inline constexpr StrView8 kRosterItemGroup = "<group>%S</group>";
inline constexpr StrView8 kRosterSetEnd = "</item></query></iq>";
inline constexpr StrView8 kRosterRemove =
    "<iq type='set' id=\"%S\"><query xmlns=\"jabber:iq:roster\"><item subscription='remove' "
    "jid=\"%S\"/></query></iq>";

inline constexpr StrView8 kKeepAlive = "\n";

// Answers to the server's and the contacts' iq requests: id, then the requester when it named
// itself.
inline constexpr StrView8 kIqResult = "<iq type=\"result\" id=\"%S\"/>";
inline constexpr StrView8 kIqResultTo = "<iq type=\"result\" id=\"%S\" to=\"%S\"/>";
inline constexpr StrView8 kIqErrorStart = "<iq type=\"error\" id=\"%S\">";
inline constexpr StrView8 kIqErrorStartTo = "<iq type=\"error\" id=\"%S\" to=\"%S\">";
inline constexpr StrView8 kServiceUnavailable =
    "<error type=\"cancel\"><service-unavailable xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/>"
    "</error></iq>";
inline constexpr StrView8 kDiscoInfoStart = "<iq type=\"result\" id=\"%S\">";
inline constexpr StrView8 kDiscoInfoStartTo = "<iq type=\"result\" id=\"%S\" to=\"%S\">";
// What this client really does: it answers disco#info and pings, takes message carbons, sends
// and shows chat states, and asks for and answers delivery receipts.
inline constexpr StrView8 kDiscoInfo =
    "<query xmlns=\"http://jabber.org/protocol/disco#info\">"
    "<identity category=\"client\" type=\"pc\" name=\"Quillo\"/>"
    "<feature var=\"http://jabber.org/protocol/disco#info\"/>"
    "<feature var=\"urn:xmpp:ping\"/>"
    "<feature var=\"urn:xmpp:carbons:2\"/>"
    "<feature var=\"http://jabber.org/protocol/chatstates\"/>"
    "<feature var=\"urn:xmpp:receipts\"/>"
    "</query></iq>";

// Stream management (XEP-0198).
inline constexpr StrView8 kSmEnable = "<enable xmlns=\"urn:xmpp:sm:3\" resume=\"true\"/>";
inline constexpr StrView8 kSmRequest = "<r xmlns=\"urn:xmpp:sm:3\"/>";
inline constexpr StrView8 kSmAnswer = "<a xmlns=\"urn:xmpp:sm:3\" h=\"%S\"/>";
inline constexpr StrView8 kSmResume = "<resume xmlns=\"urn:xmpp:sm:3\" h=\"%S\" previd=\"%S\"/>";

inline constexpr StrView8 kCarbonsId = "Quillocarbons";
inline constexpr StrView8 kEnableCarbons =
    "<iq type=\"set\" id=\"Quillocarbons\"><enable xmlns=\"urn:xmpp:carbons:2\"/></iq>";

// Status texts are cut to this many bytes of escaped text, display names likewise.
inline constexpr int32_t kMaxEscapedText = 200;

}  // namespace quillo::xmpp::wire
