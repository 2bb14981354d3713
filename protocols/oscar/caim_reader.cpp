/*
 * Feeds connection bytes to a frame assembler and routes each finished frame by channel: sign-on,
 * sign-off, or SNAC, where family and subtype select a handler from a constant table. Events are
 * raised through records that this object reuses, so a record must be emptied before it describes
 * something new. A new connection resets the framing state but leaves the sign-on flags as they
 * are.
 */
#include "protocols/oscar/caim_reader.h"

#include "core/model/protocol_id.h"
#include "core/session/disconnection_status.h"
#include "core/session/event_codes.h"
#include "protocols/oscar/caim_writer.h"
#include "protocols/oscar/oscar_session.h"

namespace quillo::oscar {

// Dispatch scans these rows in order and stops at the first match. Each pair occurs once, so row
// order has no effect on routing, and a pair without a row is ignored.
const CAIMReader::Route CAIMReader::kRoutes[] = {
    {0x01, 0x02, &CAIMReader::OnClientCheck},
    {0x01, 0x03, &CAIMReader::OnFamilies},
    {0x01, 0x07, &CAIMReader::OnRateInformation},
    {0x01, 0x13, &CAIMReader::OnServerMessage},
    {0x01, 0x18, &CAIMReader::OnVersions},
    {0x02, 0x06, &CAIMReader::OnUserInformation},
    {0x03, 0x0B, &CAIMReader::OnContactArrived},
    {0x03, 0x0C, &CAIMReader::OnContactDeparted},
    {0x04, 0x07, &CAIMReader::OnIncomingMessage},
    {0x04, 0x0A, &CAIMReader::OnMissedMessages},
    {0x04, 0x01, &CAIMReader::OnMessageError},
    {0x04, 0x0C, &CAIMReader::OnMessageAcknowledged},
    {0x04, 0x14, &CAIMReader::OnTyping},
    {0x13, 0x06, &CAIMReader::OnContactList},
    {0x13, 0x0E, &CAIMReader::OnListChangeResult},
    {0x13, 0x0F, &CAIMReader::OnListUnchanged},
    {0x13, 0x19, &CAIMReader::OnAuthorisationRequest},
    {0x13, 0x1C, &CAIMReader::OnAddedNotice},
    {0x15, 0x03, &CAIMReader::OnIcqServerReply},
    {0x17, 0x03, &CAIMReader::OnAolLoginReply},
    {0x17, 0x07, &CAIMReader::OnAolLoginKey},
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
    RaiseContact(kEventServiceOffline);
    session_.SetDisconnectionStatus(kDisconnectReconnect);
}

void CAIMReader::Dispatch(const FlapAssembler& frame) {
    const ByteReader body = frame.body();
    switch (frame.channel()) {
        case kChannelSignOn:
            // Only a body of exactly the bytes 00 00 00 01 counts as a hello; other sign-on frames
            // are ignored.
            if (body.size() == 4 && body.U32Be(0) == 1u) OnHello();
            return;
        case kChannelSignOff:
            OnSignOff(body);
            return;
        case kChannelSnac: {
            const uint16_t family = SnacFamily(body);
            const uint16_t subtype = SnacSubtype(body);
            for (const Route& route : kRoutes) {
                if (route.family == family && route.subtype == subtype) {
                    (this->*route.handler)(body);
                    return;
                }
            }
            return;
        }
        default:
            return;  // keep-alives and unknown channels
    }
}

void CAIMReader::ResetContact(ContactRecord& record, int32_t code) {
    record = ContactRecord(session_.service());
    record.code = code;
}

// Wipes contact_ first, so the event carries just the service and the code. Anything a handler
// still needs from contact_ must be used before this call.
void CAIMReader::RaiseContact(int32_t code) {
    ResetContact(contact_, code);
    session_.Raise(contact_);
}

}  // namespace quillo::oscar
