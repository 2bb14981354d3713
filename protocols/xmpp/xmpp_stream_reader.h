// Turns the bytes of the server's XMPP stream into the session's events. A small state machine
// on top of the XML parser recognises the stream header, the answers to the login queries, the
// roster, presence and chat messages; everything else is read and ignored. Element and attribute
// names are compared without regard to ASCII case, and namespaces are not resolved, so the
// stream element is "stream:stream".
//
// Every text the reader collects is capped, and a record is only handed on when its stanza has
// ended; after a parse error the reader stays silent for good. The same holds once the stream is
// over for the reader: after <proceed/> (the stream goes on under TLS) and after a SASL success
// (a new stream follows); nothing behind them is read, and the session makes a new reader.
//
// The stream's negotiation is read from the children of the stream element: <stream:features>
// (STARTTLS, SASL mechanisms, the legacy login, resource binding, session), the TLS answers and
// the SASL challenges, success and failure. Their namespaces are checked through the xmlns
// attribute of each element (the parser resolves no prefixes).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/model/contact_record.h"
#include "core/text/str.h"
#include "protocols/xmpp/expat_stream.h"
#include "protocols/xmpp/xmpp_element.h"
#include "protocols/xmpp/xmpp_node.h"
#include "protocols/xmpp/xmpp_reader_listener.h"

namespace quillo::xmpp {

enum XmppReaderState : int32_t {
    kStateIdle = 0,
    kStateLoginAccepted = 3,
    kStateLoginRefused = 4,
    kStateRoster = 5,
    kStateRosterChange = 6,
    kStatePresence = 7,
    kStateMessage = 8,
    kStatePreLogin = 9,
    kStateGroupName = 10,
    kStateFeatures = 11,
    kStateMechanism = 12,  // a mechanism name inside the features
    kStateTlsProceed = 13,
    kStateTlsFailure = 14,
    kStateSaslChallenge = 15,
    kStateSaslSuccess = 16,
    kStateSaslFailure = 17,
    kStateBindResult = 18,
    kStateBindError = 19,
    kStateSessionResult = 20,
    kStateSessionError = 21,
};

// What a message stanza carries besides its body: its id and full sender, a chat state, the
// parts of a delivery receipt, and for an error its condition.
struct XmppMessageExtras {
    StrBuf8<64> id;  // empty also when the id was too long to keep
    StrBuf8<256> full_from;
    int32_t chat_state = -1;  // ChatState, -1 when none
    bool receipt_requested = false;
    StrBuf8<64> received_id;
    bool is_error = false;
    StrBuf8<48> condition;
};

class XmppStreamReader final : private ExpatHandler {
  public:
    // Collected text limits: a message body may grow to kMaxBodyBytes, a group name is collected
    // up to the text buffer's first size, a presence status up to the contact's status text.
    static constexpr int32_t kTextCapacity = 1500;
    static constexpr int32_t kMaxBodyBytes = 64 * 1024;
    static constexpr int32_t kMaxDepth = 256;
    // The longest SASL challenge or success text (base64) and mechanism name taken.
    static constexpr int32_t kMaxSaslText = 1500;
    static constexpr int32_t kMaxMechanismName = 32;

    // service is the number every record is built with.
    XmppStreamReader(XmppReaderListener& listener, int32_t service, ExpatLimits limits = {});
    XmppStreamReader(const XmppStreamReader&) = delete;
    XmppStreamReader& operator=(const XmppStreamReader&) = delete;

    // Parses bytes as the continuation of the stream. Returns 0, or the parser's error code once
    // parsing has failed (then nothing more is read). Never called from inside the listener's
    // calls: those run no event loop, and the parser cannot be entered twice.
    int32_t Feed(StrView8 bytes);

    // The "id" attribute of the server's stream header, narrowed to 8 bits.
    StrView8 StreamId() const { return stream_id_; }
    // The server's stream header has a version of 1.0 or later: <stream:features> follow. An
    // old server's header has none, and it waits for the legacy login straight away.
    bool FeaturesFollow() const { return features_follow_; }
    // After <proceed/> or a SASL success: nothing more is read.
    bool Ended() const { return ended_; }
    int32_t State() const { return state_; }
    const ExpatStream& Parser() const { return parser_; }

  private:
    void OnElementStart(StrView8 name, const XmlAttributes& attributes) override;
    void OnElementEnd(StrView8 name) override;
    void OnCharacterData(StrView8 text) override;

    void StartStream(const XmlAttributes& attributes);
    void StartIq(const XmlAttributes& attributes);
    void StartQuery(const XmlAttributes& attributes);
    void StartItem(const XmlAttributes& attributes);
    void StartPresence(const XmlAttributes& attributes);
    void StartMessage(const XmlAttributes& attributes);
    // A child of the message being read: chat state, receipt parts, error condition.
    void StartMessagePart(StrView8 name, const XmlAttributes& attributes);
    void StartNegotiation(XmppElement code, const XmlAttributes& attributes);
    void StartFeature(XmppElement code, const XmlAttributes& attributes);

    void EndIq();
    void EndItem();
    void EndGroup();
    void EndShow();
    void EndStatus();
    void EndPresence();
    void EndMessage();
    void EndNegotiation(XmppElement code, bool stanza_end);
    // The stream is over for this reader: the parser stops here.
    void EndStream();

    void AppendBody(StrView8 piece);
    // The "from" of a presence or message that may start now (nothing else is being read).
    std::optional<StrView8> StanzaSender(const XmlAttributes& attributes);
    // Raises a log line for an address too long to keep whole.
    void RefuseAddress(int32_t length);
    // A new contact for the bare address of a "from" value, and the state of its stanza.
    void BeginStanza(StrView8 from, int32_t state);
    // Drops the contact under construction and everything collected for it; state 0.
    void DropStanza();
    void StartDelay(XmppElement code, const XmlAttributes& attributes);

    XmppElement Top() const {
        return depth_ > 0 ? stack_[static_cast<size_t>(depth_ - 1)] : XmppElement::kOther;
    }

    XmppReaderListener& listener_;
    int32_t service_;
    ExpatStream parser_;

    // Codes of the open elements; the parser refuses anything deeper.
    std::array<XmppElement, kMaxDepth> stack_{};
    int32_t depth_ = 0;
    // The depth of the stanza element whose start set the state (its end finishes it).
    int32_t stanza_depth_ = 0;

    int32_t state_ = kStateIdle;
    std::optional<ContactRecord> contact_;
    bool item_has_jid_ = false;
    // The message's send time (urn:xmpp:delay, or the older jabber:x:delay), seconds UTC.
    std::optional<int64_t> sent_at_;
    bool sent_current_ = false;
    HeapStr8 text_ = HeapStr8::New(kTextCapacity);
    StrBuf8<64> change_id_;
    StrBuf16<255> status_text_;
    int32_t status_mark_ = 0;  // where the current "status" element's text began
    StrBuf8<16> show_;
    bool show_overflow_ = false;
    StrBuf8<256> stream_id_;
    uint32_t offered_ = 0;
    bool in_html_ = false;
    XmppMessageExtras extras_;
    bool odd_query_ = false;
    bool features_follow_ = false;
    XmppFeatures features_;
    bool in_mechanisms_ = false;
    bool in_binding_types_ = false;  // inside the list of channel-binding types
    bool text_overflow_ = false;     // a mechanism name or SASL text longer than taken
    bool ended_ = false;
    // The message being read forwards another one (a carbon): it is no message of its own.
    bool forwards_message_ = false;
    XmppNodeBuilder stanza_tree_;
};

}  // namespace quillo::xmpp
