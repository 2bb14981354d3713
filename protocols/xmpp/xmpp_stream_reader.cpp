/*
 * Walks the XML of one server stream and turns it into listener calls. The parser's callbacks keep
 * a stack of open elements; the start of a stanza picks state_ and stanza_depth_, what follows
 * inside it fills contact_, text_ and the flags, and the end tag at stanza_depth_ reports the
 * result. DropStanza then empties these shared fields. One stanza is read at a time, so a stanza
 * start that finds the reader busy is ignored. In parallel stanza_tree_ collects each child of the
 * stream as a node tree, which goes to the listener after the state machine's own events.
 */
#include "protocols/xmpp/xmpp_stream_reader.h"

#include <algorithm>
#include <utility>

#include "core/model/message_record.h"
#include "core/model/notice_record.h"
#include "core/model/protocol_id.h"
#include "core/model/utc_time.h"
#include "core/session/event_codes.h"
#include "core/session/session_log.h"
#include "core/text/utf8.h"
#include "protocols/xmpp/sasl_exchange.h"
#include "protocols/xmpp/xmpp_address.h"
#include "protocols/xmpp/xmpp_text.h"
#include "protocols/xmpp/xmpp_wire.h"

namespace quillo::xmpp {
namespace {

using enum XmppElement;

constexpr StrView8 kChatStatesNamespace = "http://jabber.org/protocol/chatstates";
constexpr StrView8 kReceiptsNamespace = "urn:xmpp:receipts";
constexpr StrView8 kStanzasNamespace = "urn:ietf:params:xml:ns:xmpp-stanzas";
constexpr StrView8 kTlsNamespace = "urn:ietf:params:xml:ns:xmpp-tls";
constexpr StrView8 kSaslNamespace = "urn:ietf:params:xml:ns:xmpp-sasl";
constexpr StrView8 kCarbonsNamespace = "urn:xmpp:carbons:2";

StrView8 AttributeOr(const XmlAttributes& attributes, StrView8 name, StrView8 fallback = {}) {
    return attributes.Find(name).value_or(fallback);
}

// Takes a known prefix with at least one more character: "add_7" passes, a bare "add_" does not.
bool IsRosterChangeId(StrView8 id) {
    const StrView8 prefix = id.Left(4);
    return id.Length() > 4 && (prefix.EqualsNoCase("add_") || prefix.EqualsNoCase("rem_") ||
                               prefix.EqualsNoCase("rnm_"));
}

bool HasNamespace(const XmlAttributes& attributes, StrView8 xmlns) {
    return AttributeOr(attributes, "xmlns").EqualsNoCase(xmlns);
}

// A stream header's version attribute: "1.0" or higher means the server announces its
// features. Anything that is not "<digits>.<digits>" counts as an old server.
bool IsVersionOneOrLater(std::optional<StrView8> version) {
    if (!version) return false;
    const int32_t dot = version->FindChar('.');
    // A dot at the front or the end is refused, and at most 9 digits may stand on either side, so
    // ParseDecimal sees 999999999 at the most, which fits an int32_t. In "1.0" the dot is at 1
    // with one digit behind it.
    if (dot <= 0 || dot + 1 >= version->Length() || dot > 9 || version->Length() - dot - 1 > 9)
        return false;
    // A second dot fails here as well, so "1.0.1" counts as an old server. "0.9" gets through the
    // loop and is turned down by the 0 before its dot.
    for (int32_t i = 0; i < version->Length(); ++i) {
        const char c = version->CharAt(i);
        if (i != dot && (c < '0' || c > '9')) return false;
    }
    return version->Left(dot).ParseDecimal() >= 1;
}

// Names are compared exactly. A type not known here still sets a bit, so a server that lists only
// such types differs from one that lists none.
uint32_t BindingTypeOf(StrView8 type) {
    if (type == "tls-exporter") return kBindingExporter;
    if (type == "tls-server-end-point") return kBindingEndPoint;
    return kBindingOther;
}

// Returns a view into text, not a copy, so it must not outlive the buffer behind it. For a space,
// "dnd" and a newline, begin stops at 1 and end at 4; text of nothing but spaces gives an empty
// view.
StrView8 TrimAsciiSpace(StrView8 text) {
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    int32_t begin = 0;
    int32_t end = text.Length();
    while (begin < end && is_space(text.CharAt(begin))) ++begin;
    while (end > begin && is_space(text.CharAt(end - 1))) --end;
    return text.Mid(begin, end - begin);
}

}  // namespace

XmppStreamReader::XmppStreamReader(XmppReaderListener& listener, int32_t service,
                                   ExpatLimits limits)
    : listener_(listener), service_(service), parser_(*this, [&limits] {
          // A caller may ask for less depth but not for more, because stack_ has kMaxDepth slots
          // and is indexed by depth.
          limits.max_depth = std::min(limits.max_depth, kMaxDepth);
          return limits;
      }()) {}

int32_t XmppStreamReader::Feed(StrView8 bytes) { return parser_.Feed(bytes); }

void XmppStreamReader::OnElementStart(StrView8 name, const XmlAttributes& attributes) {
    if (depth_ >= kMaxDepth) return;  // the parser refuses deeper nesting before this
    const XmppElement code = ElementOf(name);
    // The element is counted before it is handled, so depth_ includes it from here on: the stream
    // element is at 1, a stanza at 2 and a stanza's child at 3.
    stack_[static_cast<size_t>(depth_++)] = code;
    if (depth_ == 2 || (depth_ > 2 && stanza_tree_.Building()))
        stanza_tree_.Start(name, attributes);
    // A carbon is only marked here and is thrown away in EndMessage. The message inside it cannot
    // start a stanza of its own, because the reader is busy with the outer one; the session reads
    // it from the node tree instead.
    if (state_ == kStateMessage && depth_ == stanza_depth_ + 1 &&
        (name.EqualsNoCase("received") || name.EqualsNoCase("sent")) &&
        HasNamespace(attributes, kCarbonsNamespace))
        forwards_message_ = true;
    // The message's own start tag does not come through here, since StartMessage sets the state
    // only in the switch below.
    if (state_ == kStateMessage && depth_ > stanza_depth_) StartMessagePart(name, attributes);
    switch (code) {
        case kStream:
            if (depth_ == 1) StartStream(attributes);
            break;
        case kIq:
            StartIq(attributes);
            break;
        case kQuery:
            StartQuery(attributes);
            break;
        case kItem:
            StartItem(attributes);
            break;
        case kGroup:
            // The name is collected in a state of its own, and EndGroup goes back to kStateRoster.
            // Without a contact there is nothing to put the name in.
            if (state_ == kStateRoster && contact_) {
                state_ = kStateGroupName;
                text_.Zero();
            }
            break;
        case kPresence:
            StartPresence(attributes);
            break;
        case kShow:
            show_.Zero();
            show_overflow_ = false;
            break;
        case kStatus:
            // The texts of several status elements gather in one buffer; the mark lets EndStatus
            // judge and remove the latest one alone.
            status_mark_ = status_text_.Length();
            break;
        case kMessage:
            StartMessage(attributes);
            break;
        case kPassword:
            if (state_ == kStatePreLogin) offered_ |= kOfferPassword;
            break;
        case kDigest:
            if (state_ == kStatePreLogin) offered_ |= kOfferDigest;
            break;
        case kHtml:
            // Body text is left out while this is set, so the formatted copy of a message is not
            // added to its plain text.
            in_html_ = true;
            break;
        case kDelay:
        case kX:
            StartDelay(code, attributes);
            break;
        default:
            StartNegotiation(code, attributes);
            break;
    }
}

void XmppStreamReader::StartNegotiation(XmppElement code, const XmlAttributes& attributes) {
    if (state_ == kStateFeatures) {
        StartFeature(code, attributes);
        return;
    }
    // Everything else of the negotiation is a child of the stream element.
    if (depth_ != 2 || state_ != kStateIdle || contact_) return;
    // Stays idle for an element that is no part of the negotiation or has another namespace; the
    // reader's fields are then left as they are.
    int32_t state = kStateIdle;
    if (code == kFeatures) {
        features_ = {};
        state = kStateFeatures;
    } else if (code == kProceed && HasNamespace(attributes, kTlsNamespace)) {
        state = kStateTlsProceed;
    } else if (code == kFailure && HasNamespace(attributes, kTlsNamespace)) {
        state = kStateTlsFailure;
    } else if (code == kFailure && HasNamespace(attributes, kSaslNamespace)) {
        state = kStateSaslFailure;
    } else if (code == kChallenge && HasNamespace(attributes, kSaslNamespace)) {
        state = kStateSaslChallenge;
    } else if (code == kSuccess && HasNamespace(attributes, kSaslNamespace)) {
        state = kStateSaslSuccess;
    }
    if (state == kStateIdle) return;
    text_.Zero();
    text_overflow_ = false;
    state_ = state;
    stanza_depth_ = depth_;
}

void XmppStreamReader::StartFeature(XmppElement code, const XmlAttributes& attributes) {
    // The features themselves are children of <stream:features>; mechanism names are children
    // of <mechanisms>.
    if (in_binding_types_ && depth_ == stanza_depth_ + 2) {
        if (const std::optional<StrView8> type = attributes.Find("type"))
            features_.binding_types |= BindingTypeOf(*type);
        return;
    }
    // The state changes for the length of the name, while stanza_depth_ goes on pointing at the
    // features element. EndNegotiation relies on that when it returns to kStateFeatures.
    if (code == kMechanism && in_mechanisms_ && depth_ == stanza_depth_ + 2) {
        text_.Zero();
        text_overflow_ = false;
        state_ = kStateMechanism;
        return;
    }
    if (depth_ != stanza_depth_ + 1) return;
    // Where the code is kOther, the namespace alone decides; the element's name is not looked at.
    if (code == kStartTls && HasNamespace(attributes, kTlsNamespace))
        features_.starttls = true;
    else if (code == kMechanisms && HasNamespace(attributes, kSaslNamespace))
        in_mechanisms_ = true;
    else if (code == kAuth && HasNamespace(attributes, "http://jabber.org/features/iq-auth"))
        features_.iq_auth = true;
    else if (code == kBind && HasNamespace(attributes, "urn:ietf:params:xml:ns:xmpp-bind"))
        features_.bind = true;
    else if (code == kSession && HasNamespace(attributes, "urn:ietf:params:xml:ns:xmpp-session"))
        features_.session = true;
    else if (code == kOther && HasNamespace(attributes, "urn:xmpp:sm:3"))
        features_.stream_management = true;
    else if (code == kOther && HasNamespace(attributes, "urn:xmpp:sasl-cb:0")) {
        // Kept apart from the type bits, so that a list without entries can be told from no list
        // at all.
        features_.binding_types_listed = true;
        in_binding_types_ = true;
    }
}

void XmppStreamReader::StartStream(const XmlAttributes& attributes) {
    // The id is kept as 8-bit text the way 16-bit parser text is narrowed: one byte per unit.
    StrBuf16<256> wide;
    AppendUtf16FromUtf8(AttributeOr(attributes, "id"), wide);
    stream_id_.AssignNarrowed(wide);
    // Set before the listener is called, so that StreamId() and FeaturesFollow() already answer
    // for this header.
    features_follow_ = IsVersionOneOrLater(attributes.Find("version"));
    listener_.OnStreamHeader();
}

// Answers are matched to their requests by id. A known id with a type that is neither result nor
// error leaves the state idle in the login, bind and session cases, and such an iq raises no event
// of its own.
void XmppStreamReader::StartIq(const XmlAttributes& attributes) {
    if (state_ != kStateIdle || contact_) return;
    const StrView8 type = AttributeOr(attributes, "type");
    const StrView8 id = AttributeOr(attributes, "id");
    if (id.EqualsNoCase("Quilloauth")) {
        if (type.EqualsNoCase("result"))
            state_ = kStateLoginAccepted;
        else if (type.EqualsNoCase("error"))
            state_ = kStateLoginRefused;
    } else if (id.EqualsNoCase("QuilloPreauth")) {
        offered_ = 0;
        state_ = kStatePreLogin;
    } else if (id.EqualsNoCase(wire::kBindId) || id.EqualsNoCase(wire::kSessionId)) {
        const bool bind = id.EqualsNoCase(wire::kBindId);
        if (type.EqualsNoCase("result"))
            state_ = bind ? kStateBindResult : kStateSessionResult;
        else if (type.EqualsNoCase("error"))
            state_ = bind ? kStateBindError : kStateSessionError;
    } else if (id.EqualsNoCase("Quilloroster")) {
        // One record serves the whole roster: StartItem refills it for each item, and it also
        // keeps other stanzas from starting until the iq has ended.
        contact_.emplace(service_);
        item_has_jid_ = false;
        state_ = kStateRoster;
    } else if (type.EqualsNoCase("result") && IsRosterChangeId(id) &&
               id.Length() <= change_id_.Capacity()) {
        // An id that does not fit was passed over above, because a cut one would no longer name
        // the change it confirms.
        change_id_.Assign(id);
        state_ = kStateRosterChange;
    }
    // Set only for an iq that was recognised, so the end tag of an ignored one does not count as
    // the end of a stanza.
    if (state_ != kStateIdle) stanza_depth_ = depth_;
}

void XmppStreamReader::StartQuery(const XmlAttributes& attributes) {
    const StrView8 xmlns = AttributeOr(attributes, "xmlns");
    const bool expected = (state_ == kStateRoster && xmlns.EqualsNoCase("jabber:iq:roster")) ||
                          ((state_ == kStateLoginRefused || state_ == kStatePreLogin) &&
                           xmlns.EqualsNoCase("jabber:iq:auth"));
    // The mark takes effect at the query's end tag, where the stanza is dropped. The iq around it
    // then ends in the idle state and EndIq is not called for it.
    if (!expected) odd_query_ = true;
}

void XmppStreamReader::StartItem(const XmlAttributes& attributes) {
    if (state_ != kStateRoster || !contact_) return;
    // Cleared before the checks, so an item without an address, or with one too long, is not
    // reported by EndItem.
    item_has_jid_ = false;
    const std::optional<StrView8> jid = attributes.Find("jid");
    if (!jid) return;
    // A cut address would be another contact's: the item is left out.
    if (jid->Length() > contact_->id.Capacity()) return RefuseAddress(jid->Length());
    // The record still holds the item before this one; its group would otherwise stay on an item
    // that has none.
    contact_->Clear();
    AssignUtf8Cut(contact_->id, *jid);
    // A contact without a name is shown under its address.
    const StrView8 name = AttributeOr(attributes, "name");
    AssignUtf8Cut(contact_->name, name.IsEmpty() ? *jid : name);
    item_has_jid_ = true;
}

// A presence without a type means the contact is online; EndShow may refine that later. Types not
// listed here return before BeginStanza, so the state stays idle and their children are not
// collected.
void XmppStreamReader::StartPresence(const XmlAttributes& attributes) {
    const std::optional<StrView8> from = StanzaSender(attributes);
    if (!from) return;
    const std::optional<StrView8> type = attributes.Find("type");
    int32_t status = kStatusOnline;
    ImEvent code = ImEvent::ContactStatus;
    if (!type) {
    } else if (type->EqualsNoCase("unavailable")) {
        status = kStatusOffline;
    } else if (type->EqualsNoCase("subscribe")) {
        code = ImEvent::AuthorisationRequest;
    } else if (type->EqualsNoCase("subscribed")) {
        code = ImEvent::AuthorisationGranted;
    } else if (type->EqualsNoCase("unsubscribed")) {
        code = ImEvent::AuthorisationWithdrawn;
    } else {
        return;
    }
    // Must come before the two assignments, because it builds the contact they write to.
    BeginStanza(*from, kStatePresence);
    contact_->status = status;
    contact_->code = code;
}

void XmppStreamReader::StartMessage(const XmlAttributes& attributes) {
    const std::optional<StrView8> from = StanzaSender(attributes);
    if (!from) return;
    const std::optional<StrView8> type = attributes.Find("type");
    const bool is_error = type && type->EqualsNoCase("error");
    // Other types, such as "groupchat" or "headline", leave the reader idle, so their bodies are
    // not collected.
    if (type && !is_error && !type->EqualsNoCase("chat") && !type->EqualsNoCase("normal")) return;
    BeginStanza(*from, kStateMessage);
    // DropStanza does not touch extras_, so what the message before this one carried has to be
    // cleared here.
    extras_ = {};
    extras_.is_error = is_error;
    const StrView8 id = AttributeOr(attributes, "id");
    // An id or sender that does not fit is left empty, not cut. Without an id no receipt is asked
    // for and no error is reported; without the full sender EndMessage falls back to the bare
    // address.
    if (id.Length() <= extras_.id.Capacity()) extras_.id = id;
    if (from->Length() <= extras_.full_from.Capacity()) extras_.full_from = *from;
}

// With the message at depth 2, its chat state and receipt parts are at 3 and an error condition is
// at 4, where stack_[depth_ - 2] is the parent element. The first condition that fits is kept,
// while a later chat state replaces an earlier one.
void XmppStreamReader::StartMessagePart(StrView8 name, const XmlAttributes& attributes) {
    if (depth_ == stanza_depth_ + 1) {
        if (HasNamespace(attributes, kChatStatesNamespace)) {
            if (name == "composing")
                extras_.chat_state = kChatStateComposing;
            else if (name == "paused")
                extras_.chat_state = kChatStatePaused;
            else if (name == "active" || name == "inactive" || name == "gone")
                extras_.chat_state = kChatStateActive;
        } else if (HasNamespace(attributes, kReceiptsNamespace)) {
            if (name == "request") {
                extras_.receipt_requested = true;
            } else if (name == "received") {
                const StrView8 id = AttributeOr(attributes, "id");
                if (id.Length() <= extras_.received_id.Capacity()) extras_.received_id = id;
            }
        }
        return;
    }
    // The condition is the error's child in the stanzas namespace (its "text" is not one).
    if (depth_ == stanza_depth_ + 2 && extras_.is_error && extras_.condition.IsEmpty() &&
        stack_[static_cast<size_t>(depth_ - 2)] == kError && name != "text" &&
        HasNamespace(attributes, kStanzasNamespace) &&
        name.Length() <= extras_.condition.Capacity())
        extras_.condition = name;
}

// The order of the two forms does not matter: a current stamp replaces an older one already taken,
// and an older one that follows a current stamp is passed over. A stamp that cannot be parsed
// changes nothing, so an earlier good one stays.
void XmppStreamReader::StartDelay(XmppElement code, const XmlAttributes& attributes) {
    if (state_ != kStateMessage || depth_ != stanza_depth_ + 1) return;
    const bool current = code == kDelay && HasNamespace(attributes, "urn:xmpp:delay");
    const bool legacy = code == kX && HasNamespace(attributes, "jabber:x:delay");
    // The current form wins over the older one when a server sends both.
    if (!current && !(legacy && !sent_current_)) return;
    const std::optional<StrView8> stamp = attributes.Find("stamp");
    const std::optional<int64_t> seconds = stamp ? ParseXmppTimeStamp(*stamp) : std::nullopt;
    if (!seconds) return;
    sent_at_ = seconds;
    sent_current_ = current;
}

// Gives nothing while another stanza is being read, which is how a presence or message nested in
// another is ignored. Only the bare address is measured, since the contact is built from that
// part; a long resource does not count against the sender.
std::optional<StrView8> XmppStreamReader::StanzaSender(const XmlAttributes& attributes) {
    if (state_ != kStateIdle || contact_) return std::nullopt;
    const std::optional<StrView8> from = attributes.Find("from");
    // A sender whose address does not fit whole is not taken: a cut address is someone else's.
    if (from && BareAddress(*from).Length() > ContactRecord().id.Capacity()) {
        RefuseAddress(BareAddress(*from).Length());
        return std::nullopt;
    }
    return from;
}

// The notice is given the length and not the address itself.
void XmppStreamReader::RefuseAddress(int32_t length) {
    NoticeRecord notice;
    notice.protocol = service_;
    notice.code = ImEvent::LogLine;
    FormatRefusedIdentifier("XMPP address", length, notice.text);
    listener_.OnRecord(notice);
}

// Starts from a fresh record, so nothing of an earlier contact carries over. Callers must have
// checked through StanzaSender that the reader is idle and the address fits.
void XmppStreamReader::BeginStanza(StrView8 from, int32_t state) {
    contact_.emplace(service_);
    SetIdFromAddress(*contact_, from);
    text_.Zero();
    state_ = state;
    stanza_depth_ = depth_;
}
// The parser may deliver one text in several pieces, so each state appends and none assigns. The
// node tree takes its copy first, whatever the state.
void XmppStreamReader::OnCharacterData(StrView8 piece) {
    if (stanza_tree_.Building()) stanza_tree_.Text(piece);
    switch (state_) {
        case kStateGroupName:
            AppendUtf8Cut(text_, piece);
            break;
        case kStateMechanism:
            // The limit is compared by subtraction, so no sum can overflow. With 30 characters
            // collected and a piece of 3, 3 is more than the 2 left and the name is refused. The
            // flag stays set even if a later, shorter piece would fit.
            if (piece.Length() > kMaxMechanismName - text_.Length() || !text_.Append(piece))
                text_overflow_ = true;
            break;
        case kStateSaslChallenge:
        case kStateSaslSuccess:
            // Only the element's own text; nothing of it is cut, an overlong text is refused.
            if (depth_ != stanza_depth_) break;
            if (piece.Length() > kMaxSaslText - text_.Length() || !text_.Append(piece))
                text_overflow_ = true;
            break;
        case kStatePresence:
            // Top() is the innermost open element, so text inside a child of status or show is not
            // taken.
            if (Top() == kStatus) {
                AppendUtf16FromUtf8(piece, status_text_);
            } else if (Top() == kShow) {
                if (!show_.Append(piece)) show_overflow_ = true;
            }
            break;
        case kStateMessage:
            // The message's own body: not one of a message it carries.
            if (Top() == kBody && depth_ == stanza_depth_ + 1 && contact_ && !in_html_)
                AppendBody(piece);
            break;
        default:
            break;
    }
}

// Grows the buffer up to kMaxBodyBytes; what does not fit after that is cut. With a capacity of
// 1500, 1400 bytes held and a piece of 200, needed is 1600 and doubled is 3000, so 3000 is asked
// for. From 48000 the doubled 96000 is held down to 65536.
void XmppStreamReader::AppendBody(StrView8 piece) {
    if (piece.Length() > text_.Free() && text_.Capacity() < kMaxBodyBytes) {
        // Doubling keeps a body that arrives in thousands of pieces linear to collect.
        const int64_t needed = static_cast<int64_t>(text_.Length()) + piece.Length();
        const int64_t doubled = 2 * static_cast<int64_t>(text_.Capacity());
        text_.Realloc(
            static_cast<int32_t>(std::min<int64_t>(kMaxBodyBytes, std::max(needed, doubled))));
    }
    AppendUtf8Cut(text_, piece);
}

void XmppStreamReader::OnElementEnd(StrView8 name) {
    if (depth_ == 0) return;
    std::unique_ptr<XmppNode> stanza;
    // The node waits in a local variable until the handlers below have run, so the listener gets
    // the reader's own events before the whole stanza.
    if (depth_ >= 2 && stanza_tree_.Building()) stanza = stanza_tree_.End();
    const XmppElement code = ElementOf(name);
    if (code == Top()) {
        // True only for the element that set the state. When idle, stanza_depth_ is 0 and no open
        // element matches it.
        const bool stanza_end = depth_ == stanza_depth_;
        switch (code) {
            case kIq:
                if (stanza_end && state_ != kStateIdle) EndIq();
                break;
            case kQuery:
                // Dropping also resets stanza_depth_, so the end tag of the stanza around the
                // query reports nothing.
                if (odd_query_) DropStanza();
                odd_query_ = false;
                break;
            case kItem:
                if (state_ == kStateRoster) EndItem();
                break;
            case kGroup:
                if (state_ == kStateGroupName) EndGroup();
                break;
            case kShow:
                if (state_ == kStatePresence) EndShow();
                break;
            case kStatus:
                if (state_ == kStatePresence) EndStatus();
                break;
            case kPresence:
                if (stanza_end && state_ == kStatePresence) EndPresence();
                break;
            case kMessage:
                if (stanza_end && state_ == kStateMessage) EndMessage();
                break;
            case kHtml:
                in_html_ = false;
                break;
            default:
                EndNegotiation(code, stanza_end);
                break;
        }
    }
    --depth_;
    // Only the end of a direct child of the stream goes on from here. ended_ matters within this
    // very call: a handler above may just have ended the stream, and neither call below may follow
    // that.
    if (depth_ != 1 || ended_ || parser_.Error() != kErrorNone) return;
    // Counted even when the reader ignored or dropped the content, and before OnStanza.
    if (code == kIq || code == kMessage || code == kPresence) listener_.OnStanzaCounted();
    if (stanza) listener_.OnStanza(*stanza);
}

void XmppStreamReader::EndNegotiation(XmppElement code, bool stanza_end) {
    if (code == kMechanism && state_ == kStateMechanism) {
        // An overlong name is left out by itself; the other mechanisms of the list still count.
        if (!text_overflow_)
            features_.mechanisms |= SaslExchange::MechanismOf(TrimAsciiSpace(text_));
        text_.Zero();
        state_ = kStateFeatures;
        return;
    }
    if (code == kMechanisms && state_ == kStateFeatures) in_mechanisms_ = false;
    // The list of binding types is closed by the end of whichever feature stands directly under
    // the features element.
    if (state_ == kStateFeatures && depth_ == stanza_depth_ + 1) in_binding_types_ = false;
    if (!stanza_end) return;
    switch (state_) {
        case kStateFeatures:
            if (code != kFeatures) return;
            // The reader is idle again before the session acts on the features.
            {
                const XmppFeatures features = features_;
                DropStanza();
                listener_.OnStreamFeatures(features);
            }
            return;
        case kStateTlsProceed:
            // The rest of the plain stream is not read: what follows comes through TLS.
            EndStream();
            listener_.OnTlsProceed();
            return;
        case kStateTlsFailure:
            DropStanza();
            listener_.OnTlsFailure();
            return;
        case kStateSaslChallenge:
            if (code != kChallenge) return;
            // A cut challenge would be answered wrongly, so an overlong one is reported as a
            // failed login.
            if (text_overflow_) {
                DropStanza();
                listener_.OnSaslFailure();
            } else {
                // The order differs from the branch above because the listener is given text_,
                // which DropStanza empties.
                listener_.OnSaslChallenge(text_);
                DropStanza();
            }
            return;
        case kStateSaslSuccess:
            if (code != kSuccess) return;
            // The reader is ended before the listener hears of it, as with <proceed/>. text_ is
            // left in place, since the success text is still to be handed over.
            EndStream();
            if (text_overflow_)
                listener_.OnSaslFailure();
            else
                listener_.OnSaslSuccess(text_);
            return;
        case kStateSaslFailure:
            // The failure's own children are not examined, so the listener learns only that the
            // login was refused.
            DropStanza();
            listener_.OnSaslFailure();
            return;
        default:
            return;
    }
}

// Both steps are needed: Halt keeps the parser from going on to bytes of the same Feed that lie
// behind the element, and ended_ silences the rest of the callback now running.
void XmppStreamReader::EndStream() {
    ended_ = true;
    parser_.Halt();
}

// The stanza is dropped last, because the calls still read state_ and change_id_.
void XmppStreamReader::EndIq() {
    switch (state_) {
        case kStateLoginAccepted:
            listener_.OnLoginAccepted();
            break;
        case kStateBindResult:
        case kStateBindError:
            listener_.OnBindResult(state_ == kStateBindResult);
            break;
        case kStateSessionResult:
        case kStateSessionError:
            listener_.OnSessionResult(state_ == kStateSessionResult);
            break;
        case kStateLoginRefused:
            listener_.OnLoginRefused();
            break;
        case kStateRoster:
            listener_.OnRosterEnd();
            break;
        case kStateRosterChange:
            listener_.OnRosterChangeConfirmed(change_id_);
            break;
        case kStatePreLogin:
            listener_.OnLoginFieldsOffered(offered_);
            break;
        default:
            break;
    }
    DropStanza();
}

void XmppStreamReader::EndItem() {
    // Clearing the flag keeps one item from being reported twice. contact_ stays for the next item
    // of the roster.
    if (!contact_ || !item_has_jid_) return;
    item_has_jid_ = false;
    contact_->code = ImEvent::ContactAdded;
    if (!status_text_.IsEmpty()) {
        contact_->status_text = status_text_;
        status_text_.Zero();
    }
    listener_.OnRecord(*contact_);
}

// Each group replaces the one before: an item listed under "Friends" and then "Work" ends up in
// "Work".
void XmppStreamReader::EndGroup() {
    AssignUtf8Cut(contact_->group, text_);
    AssignUtf8Cut(contact_->ref, text_);
    text_.Zero();
    state_ = kStateRoster;
}

// A value not listed, such as "chat", leaves the status that StartPresence set. An overlong one is
// ignored whole, since its beginning says nothing certain.
void XmppStreamReader::EndShow() {
    if (show_overflow_) return;
    const StrView8 show = TrimAsciiSpace(show_);
    if (show == "away")
        contact_->status = kStatusAway;
    else if (show == "xa")
        contact_->status = kStatusNotAvailable;
    else if (show == "dnd")
        contact_->status = kStatusBusy;
}

void XmppStreamReader::EndStatus() {
    // Servers answer a subscription to an unknown address with the status "Not Found"; it is
    // not shown, and it marks the withdrawal as such.
    if (!status_text_.From(status_mark_).EqualsNoCase(u"Not Found")) return;
    // Cuts back to the mark, so an earlier status survives: after "Brb" the mark is 3, "Not Found"
    // makes the length 12, and it returns to 3. For a presence that is not a withdrawal the text
    // is removed and the code stays.
    status_text_.SetLength(status_mark_);
    if (contact_->code == ImEvent::AuthorisationWithdrawn)
        contact_->code = ImEvent::AuthorisationWithdrawnNotFound;
}

void XmppStreamReader::EndPresence() {
    if (!status_text_.IsEmpty()) contact_->status_text = status_text_;
    listener_.OnRecord(*contact_);
    DropStanza();
}

void XmppStreamReader::EndMessage() {
    // The wrapper raises no record here; its node tree still reaches the listener through
    // OnStanza.
    if (forwards_message_) {
        DropStanza();
        return;
    }
    // Copied: the listener's calls may feed the reader again, which reuses the fields.
    const XmppMessageExtras extras = extras_;
    const ContactRecord from = *contact_;
    MessageRecord message(from);
    message.SetText(text_);
    // A delayed message shows when it was sent; others are stamped on arrival.
    if (sent_at_) message.time = platform::LocalTimeOfUnixSeconds(*sent_at_);
    // The reader is idle before the first listener call; the calls below use only the local
    // copies.
    DropStanza();
    // An error is never shown as a chat line, even if it returns the original body. Without an id
    // it cannot be tied to a sent message and is passed over.
    if (extras.is_error) {
        if (!extras.id.IsEmpty()) listener_.OnMessageError(from.id, extras.id, extras.condition);
        return;
    }
    if (!extras.received_id.IsEmpty()) listener_.OnReceipt(from.id, extras.received_id);
    // A message that carries only a chat state (or only a receipt) is no line of the chat.
    if (!message.text.IsEmpty()) {
        message.code = ImEvent::Message;
        listener_.OnRecord(message);
        // Asked for only after the message itself has been handed on, and only when there is an id
        // the receipt can name.
        if (extras.receipt_requested && !extras.id.IsEmpty())
            listener_.OnReceiptRequested(
                extras.full_from.IsEmpty() ? StrView8(from.id) : StrView8(extras.full_from),
                extras.id);
    } else if (extras.chat_state >= 0) {
        message.code = ImEvent::Typing;
        message.chat_state = extras.chat_state;
        listener_.OnRecord(message);
    }
}

// Returns the reader to idle and does no harm when it already is. features_, extras_ and offered_
// are not reset here: each is cleared when the next element that uses it starts. in_html_ and
// odd_query_ are cleared by their own end tags.
void XmppStreamReader::DropStanza() {
    contact_.reset();
    sent_at_.reset();
    sent_current_ = false;
    item_has_jid_ = false;
    text_.Zero();
    change_id_.Zero();
    status_text_.Zero();
    status_mark_ = 0;
    show_.Zero();
    show_overflow_ = false;
    text_overflow_ = false;
    in_mechanisms_ = false;
    in_binding_types_ = false;
    forwards_message_ = false;
    state_ = kStateIdle;
    stanza_depth_ = 0;
}

}  // namespace quillo::xmpp
