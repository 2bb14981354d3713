// CAIMReader: the authorisation requests and notices that contacts send.
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "protocols/oscar/caim_reader.h"
#include "protocols/oscar/oscar_session.h"
#include "protocols/oscar/oscar_text.h"

namespace quillo::oscar {

// Raises the sender as a contact event. Returns false, raising nothing, when the name is empty or
// runs past the frame.
bool CAIMReader::ReadListContact(const ByteReader& body, ImEvent code) {
    const uint16_t skip = body.U16Be(10).value_or(0);
    // A block with a two-byte length at 10 precedes the name: with length 6, the name's length is
    // at 18 and its text starts at 19.
    const size_t at = 12u + skip;
    const uint8_t length = body.U8(at).value_or(0);
    const std::string id = NormaliseScreenName(CopyBytes(body, at + 1, length).Sv());
    if (id.empty()) return false;
    ResetContact(contact_, code);
    contact_.id.Assign(id);
    session_.Raise(contact_);
    return true;
}

void CAIMReader::OnAuthorisationRequest(const ByteReader& body) {
    ReadListContact(body, ImEvent::AuthorisationRequest);
}

void CAIMReader::OnAddedNotice(const ByteReader& body) {
    ReadListContact(body, ImEvent::AuthorisationGranted);
}

}  // namespace quillo::oscar
