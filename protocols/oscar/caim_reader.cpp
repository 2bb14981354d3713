#include "protocols/oscar/caim_reader.h"

#include "core/model/protocol_id.h"
#include "core/session/disconnection_status.h"
#include "core/session/event_codes.h"
#include "protocols/oscar/caim_writer.h"
#include "protocols/oscar/oscar_session.h"

namespace quillo::oscar {
namespace {

void AppendHex(StrBuf8<24>& out, uint16_t value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.Append("0x");
    const int digits = value > 0xFF ? 4 : 2;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.AppendChar(kHex[(value >> shift) & 0x0F]);
}

// "SNAC (0x13,0x06)", for log lines.
StrBuf8<24> SnacName(uint16_t family, uint16_t subtype) {
    StrBuf8<24> name;
    name.Append("SNAC (");
    AppendHex(name, family);
    name.AppendChar(',');
    AppendHex(name, subtype);
    name.AppendChar(')');
    return name;
}

using Rule = CAIMReader::PhaseRule;
using Early = CAIMReader::EarlyInput;

constexpr SignOnSteps kAuthorisation =
    SignOnSteps::Range(SignOnStep::kAuthHello, SignOnStep::kMainHello);
constexpr SignOnSteps kMainServer = SignOnSteps::Range(SignOnStep::kFamilies, SignOnStep::kDone);
constexpr SignOnSteps kListAsked = {SignOnStep::kContactList, SignOnStep::kDone};

// The hellos open the authorisation and the main server's dialogues.
constexpr Rule kHello = {{SignOnStep::kAuthHello, SignOnStep::kMainHello}, Early::kIgnored};
// Channel 4: a login reply (ICQ, on the authorisation server) or the server's sign-off.
constexpr Rule kSignOff = {SignOnSteps::Range(SignOnStep::kAuthHello, SignOnStep::kDone),
                           Early::kIgnored};
// Whatever belongs to the main server's connection.
constexpr Rule kOnMainServer = {kMainServer, Early::kIgnored};
// A list the sign-on did not ask for yet would be followed by none: the sign-on would wait for
// it in vain and end naming a list that did come. It ends at once, saying what came when.
constexpr Rule kList = {kListAsked, Early::kEndsSignOn};
constexpr Rule kListEnd = {{SignOnStep::kContactList}, Early::kEndsSignOn};

}  // namespace

const CAIMReader::Route CAIMReader::kRoutes[] = {
    {0x01, 0x02, &CAIMReader::OnClientCheck, kOnMainServer},
    {0x01, 0x03, &CAIMReader::OnFamilies, {{SignOnStep::kFamilies}, Early::kIgnored}},
    {0x01, 0x07, &CAIMReader::OnRateInformation, kOnMainServer},
    {0x01, 0x13, &CAIMReader::OnServerMessage, kOnMainServer},
    {0x01, 0x18, &CAIMReader::OnVersions, kOnMainServer},
    {0x02, 0x06, &CAIMReader::OnUserInformation, kOnMainServer},
    {0x03, 0x0B, &CAIMReader::OnContactArrived, kOnMainServer},
    {0x03, 0x0C, &CAIMReader::OnContactDeparted, kOnMainServer},
    {0x04, 0x07, &CAIMReader::OnIncomingMessage, kOnMainServer},
    {0x04, 0x0A, &CAIMReader::OnMissedMessages, kOnMainServer},
    {0x04, 0x01, &CAIMReader::OnMessageError, kOnMainServer},
    {0x04, 0x0C, &CAIMReader::OnMessageAcknowledged, kOnMainServer},
    {0x04, 0x14, &CAIMReader::OnTyping, kOnMainServer},
    {0x13, 0x06, &CAIMReader::OnContactList, kList},
    // Changes are made once the rates are in; a result before has no change to belong to.
    {0x13, 0x0E, &CAIMReader::OnListChangeResult, {kListAsked, Early::kIgnored}},
    {0x13, 0x0F, &CAIMReader::OnListUnchanged, kListEnd},
    {0x13, 0x19, &CAIMReader::OnAuthorisationRequest, kOnMainServer},
    {0x13, 0x1C, &CAIMReader::OnAddedNotice, kOnMainServer},
    {0x15, 0x03, &CAIMReader::OnIcqServerReply, kOnMainServer},
    {0x17, 0x03, &CAIMReader::OnAolLoginReply, {kAuthorisation, Early::kIgnored}},
    {0x17, 0x07, &CAIMReader::OnAolLoginKey, {{SignOnStep::kLoginKey}, Early::kIgnored}},
};

// notice_ is given the address of contact_, so contact_ has to be declared before it and must stay
// in place; ResetContact therefore assigns into the record.
CAIMReader::CAIMReader(OscarSession& session)
    : session_(session),
      contact_(session.service()),
      message_(session.service()),
      notice_(&contact_) {
    message_.contact.protocol = session.service();
}

CAIMWriter& CAIMReader::writer() { return session_.writer(); }

// Bytes left from the old connection would otherwise be joined to the first frame of the new one.
void CAIMReader::OnConnected() {
    assembler_.Reset();
    unfinished_ = UnfinishedFrameWatch();
}

void CAIMReader::OnByte(uint8_t byte) {
    // Feed returns true only on the byte that completes a frame, so most calls end here.
    if (!assembler_.Feed(byte)) return;
    unfinished_.FrameCompleted();
    // The handlers read the frame out of the assembler, so it is reset only after they return.
    Dispatch(assembler_);
    assembler_.Reset();
}

void CAIMReader::OnFault(const ConnectionFault& fault) {
    // While a relogin is pending, the fault belongs to the connection being given up and is not
    // noted, in line with OnClosed.
    if (!session_.RelogPending()) session_.NoteFault(fault);
}

void CAIMReader::OnClosed(int32_t reason) {
    (void)reason;
    // The service closes a refused login's connection; when the relogin with the shortened
    // password is due, that close is no lost connection (it would start a reconnect with the
    // password that was just refused instead).
    if (session_.RelogPending()) return;
    RaiseContact(ImEvent::ServiceOffline);
    session_.SetDisconnectionStatus(kDisconnectReconnect);
}

void CAIMReader::Dispatch(const FlapAssembler& frame) {
    const ByteReader body = frame.body();
    switch (frame.channel()) {
        case kChannelSignOn:
            if (body.size() == 4 && body.U32Be(0) == 1u && Admit(kHello, "hello (channel 1)"))
                OnHello();
            return;
        case kChannelSignOff:
            if (Admit(kSignOff, "sign-off (channel 4)")) OnSignOff(body);
            return;
        case kChannelSnac: {
            const uint16_t family = SnacFamily(body);
            const uint16_t subtype = SnacSubtype(body);
            for (const Route& route : kRoutes) {
                if (route.family == family && route.subtype == subtype) {
                    if (Admit(route.rule, SnacName(family, subtype))) (this->*route.handler)(body);
                    return;
                }
            }
            return;
        }
        default:
            return;  // keep-alives and unknown channels
    }
}

bool CAIMReader::Admit(const PhaseRule& rule, StrView8 what) {
    if (rule.taken_in.Holds(phase_)) return true;
    // The sign-on ended and said why: what the server still sends changes nothing.
    if (phase_ == SignOnStep::kFailed) return false;
    StrBuf8<160> text;
    if (rule.early == EarlyInput::kEndsSignOn && rule.taken_in.Precedes(phase_)) {
        text.Append(what);
        text.Append(" before the sign-on asked for it, while waiting for the ");
        text.Append(SignOnStepName(phase_));
        phase_ = SignOnStep::kFailed;
        session_.FailStream(text);
        return false;
    }
    text.Append("OSCAR: ");
    text.Append(what);
    if (phase_ == SignOnStep::kDone) {
        text.Append(" ignored after the sign-on");
    } else {
        text.Append(" ignored while waiting for the ");
        text.Append(SignOnStepName(phase_));
    }
    session_.Log(text);
    return false;
}

void CAIMReader::EndSignOn(int32_t status) {
    phase_ = SignOnStep::kFailed;
    session_.SetDisconnectionStatus(status);
}

void CAIMReader::OnListChangeResult(const ByteReader& body) { session_.OnListChangeResult(body); }

void CAIMReader::ResetContact(ContactRecord& record, ImEvent code) {
    record = ContactRecord(session_.service());
    record.code = code;
}

void CAIMReader::RaiseContact(ImEvent code) {
    ResetContact(contact_, code);
    session_.Raise(contact_);
}

}  // namespace quillo::oscar
