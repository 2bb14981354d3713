// CAIMReader: presence and status texts of contacts.
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "protocols/oscar/caim_reader.h"
#include "protocols/oscar/caim_writer.h"
#include "protocols/oscar/capabilities.h"
#include "protocols/oscar/message_text.h"
#include "protocols/oscar/oscar_session.h"
#include "protocols/oscar/oscar_text.h"
#include "protocols/oscar/status_values.h"

namespace quillo::oscar {
namespace {

// Bit of the class value in TLV 0x0001 that marks an AOL contact as away.
constexpr uint16_t kAolAwayClass = 0x20;

// Needs at least 4 bytes and does not check; callers pass exactly four. C0 A8 00 01 gives
// 192.168.0.1.
std::string DottedAddress(std::span<const uint8_t> b) {
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

}  // namespace

StrView8 CAIMReader::StartPresence(const ByteReader& body, int32_t status) {
    ResetContact(contact_, ImEvent::ContactStatus);
    contact_.status = status;
    return CopyBytes(body, 11, body.U8(10).value_or(0));
}

void CAIMReader::OnUserInformation(const ByteReader& body) { ReadPresence(body, true); }

void CAIMReader::OnContactArrived(const ByteReader& body) { ReadPresence(body, false); }

void CAIMReader::ReadPresence(const ByteReader& body, bool user_information) {
    const uint8_t n = body.U8(10).value_or(0);
    const StrView8 name = StartPresence(body, kStatusOnline);
    size_t pos = 15u + n;
    if (session_.service() == kIcq) {
        if (name.IsEmpty()) return;
        contact_.name.Assign(name);
        std::string id = name.ToStd();
        for (char& ch : id) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        contact_.id.Assign(id);
        // What is known of the contact's client stays unless this packet says otherwise; the
        // record raised carries it to the contact list.
        if (const ContactRecord* known = session_.FindListed(contact_)) {
            contact_.flags = known->flags;
            contact_.dc_address = known->dc_address;
            contact_.dc_port = known->dc_port;
            contact_.dc_cookie = known->dc_cookie;
        }
        const uint16_t count = body.U16Be(13u + n).value_or(0);
        for (uint16_t i = 0; i < count; ++i) {
            const auto tlv = TlvAt(body, pos);
            if (!tlv) break;
            const ByteReader value = body.Slice(tlv->value_offset, tlv->length);
            if (tlv->type == 0x0006 && value.U16Be(2)) {
                contact_.status = StatusFromIcqValue(*value.U16Be(2));
            } else if (tlv->type == 0x000A && value.Has(0, 4)) {
                contact_.dc_address.Assign(DottedAddress(*value.Bytes(0, 4)));
            } else if (tlv->type == 0x000C && value.Has(0, 15)) {
                contact_.dc_cookie.Assign(CopyBytes(value, 11, 4));
                contact_.dc_port = static_cast<int32_t>(*value.U32Be(4));
                if (contact_.dc_address.IsEmpty())
                    contact_.dc_address.Assign(DottedAddress(*value.Bytes(0, 4)));
            } else if (tlv->type == 0x000D) {
                int32_t flags = 0;
                for (size_t k = 0; value.Has(k, 16); k += 16)
                    flags |= MatchCapability(*value.Bytes(k, 16));
                contact_.flags = flags;
            }
            pos += tlv->size();
        }
        session_.Raise(contact_);
        return;
    }
    contact_.id.Assign(NormaliseScreenName(name.Sv()));
    while (const auto tlv = TlvAt(body, pos)) {
        const ByteReader value = body.Slice(tlv->value_offset, tlv->length);
        if (tlv->type == 0x0001) {
            if ((value.U16Be(0).value_or(0) & kAolAwayClass) != 0) {
                contact_.status = kStatusAway;
            } else {
                contact_.status_text.Zero();
            }
        } else if (tlv->type == 0x0004 && contact_.status != kStatusOnline && user_information) {
            const std::string text =
                CleanReceivedText(CopyBytes(value, 0, value.size(), kMaxFlapBody).Sv(), true);
            const HeapStr16 wide = WideFromUtf8Text(text);
            contact_.status_text.Assign(wide);
        }
        pos += tlv->size();
    }
    session_.Raise(contact_);
    contact_.code = ImEvent::StatusTextChanged;
    session_.Raise(contact_);
    if (!user_information && contact_.status == kStatusAway && contact_.status_text.IsEmpty())
        writer().FetchAwayText(contact_);
}

// Raises the contact as offline; a packet without a readable name is ignored. No TLVs are read.
void CAIMReader::OnContactDeparted(const ByteReader& body) {
    const StrView8 name = StartPresence(body, kStatusOffline);
    if (name.IsEmpty()) return;
    contact_.name.Assign(name);
    contact_.id.Assign(NormaliseScreenName(name.Sv()));
    session_.Raise(contact_);
}

}  // namespace quillo::oscar
