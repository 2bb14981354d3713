/*
 * Turns the steps of an OSCAR sign-on into frames and passes nearly all of them through one
 * private Send, which takes the next sequence number and gives the bytes to the link. The login
 * calls belong to the authorisation server's connection. SendCookie then opens the main server's
 * connection and restarts the numbering, so it has to come before any other frame there. Later
 * steps depend on state the caller has stored by then, such as the cookie and the privacy item id.
 * No step waits for a reply, so the caller decides when the next one is due.
 */
#include "protocols/oscar/caim_writer.h"

#include "core/crypto/md5.h"
#include "core/model/protocol_id.h"
#include "protocols/oscar/capabilities.h"
#include "protocols/oscar/client_identity.h"
#include "protocols/oscar/login_secrets.h"
#include "protocols/oscar/status_values.h"

namespace quillo::oscar {
namespace {

struct FamilyVersion {
    uint16_t family;
    uint16_t version;
};

// The order here is also the order on the wire, because the senders walk the list from front to
// back.
constexpr FamilyVersion kIcqFamilies[] = {{0x01, 3}, {0x13, 4}, {0x02, 1}, {0x03, 1},
                                          {0x15, 1}, {0x04, 1}, {0x09, 1}};
// The AOL list names family 0x0B twice, as the service's own client does.
constexpr FamilyVersion kAolFamilies[] = {{0x01, 3}, {0x13, 3}, {0x02, 1}, {0x03, 1},
                                          {0x04, 1}, {0x06, 1}, {0x08, 1}, {0x09, 1},
                                          {0x0A, 1}, {0x0B, 1}, {0x0B, 1}};
constexpr uint16_t kToolId = 0x0110;
constexpr uint16_t kToolVersion = 0x0629;

// Both logins share this block, so a change to a field's width or place reaches ICQ and AOL alike.
void AppendIdentity(OscarFrame& frame, const ClientIdentity& id) {
    frame.Tlv(0x03, id.id_string)
        .TlvU16(0x16, id.client_id)
        .TlvU16(0x17, id.major)
        .TlvU16(0x18, id.minor)
        .TlvU16(0x19, id.lesser)
        .TlvU16(0x1A, id.build)
        .TlvU32(0x14, id.distribution)
        .Tlv(0x0F, id.language)
        .Tlv(0x0E, id.country);
}

}  // namespace

// The timer callback holds this, so the writer must stay at one address while the timer can fire.
// Being the last member declared, the timer is also the first destroyed.
CAIMWriter::CAIMWriter(int32_t service, int code_page, uint32_t seed, platform::Timers& timers)
    : service_(service),
      code_page_(code_page),
      random_(seed),
      fetch_timer_(timers, [this] { OnFetchInterval(); }) {}

bool CAIMWriter::IsIcq() const { return service_ == kIcq; }

bool CAIMWriter::Send(OscarFrame& frame) {
    if (link_ == nullptr) return false;
    const std::string_view bytes = frame.Finish(frame_sequence_);
    // A frame that yields no bytes uses up no sequence number.
    if (bytes.empty()) return false;
    // Advances whether or not the link then takes the frame. After 65535 the 16-bit counter goes
    // on at 0.
    ++frame_sequence_;
    return link_->Send(StrView8(bytes)) > 0;
}

// ICQ signs on in a single frame: the roasted password travels with the client identity, so no key
// is requested first.
void CAIMWriter::SendIcqLogin(StrView8 login, StrView8 password) {
    OscarFrame frame(kChannelSignOn, 128);
    frame.U32(1).Tlv(0x01, login.Sv()).Tlv(0x02, RoastIcqPassword(password.Sv()));
    AppendIdentity(frame, kIcqIdentity);
    Send(frame);
}

// The sign-on frame has to open the connection before the SNAC may follow. The server's answer
// brings the key that SendAolLogin needs.
void CAIMWriter::SendAolKeyRequest(StrView8 screen_name) {
    OscarFrame hello(kChannelSignOn, 4);
    hello.U32(1);
    Send(hello);
    OscarFrame request = OscarFrame::Snac(0x17, 0x06, 0);
    request.Tlv(0x01, screen_name.Sv()).TlvEmpty(0x4B).TlvEmpty(0x5A);
    Send(request);
}

void CAIMWriter::SendAolLogin(StrView8 screen_name, StrView8 password, StrView8 key) {
    // Raised before use, so the first login of a new writer carries request id 1.
    ++message_counter_;
    const Md5Digest answer = AolLoginDigest(key.Sv(), password.Sv());
    OscarFrame frame = OscarFrame::Snac(0x17, 0x02, message_counter_, 160);
    frame.Tlv(0x01, screen_name.Sv()).Tlv(0x25, std::span<const uint8_t>(answer)).TlvEmpty(0x4C);
    AppendIdentity(frame, kAolIdentity);
    frame.TlvU8(0x4A, 0x01);
    Send(frame);
}

void CAIMWriter::SendSignOff() {
    OscarFrame frame(kChannelSignOff, 0);
    Send(frame);
}

// Repeats the steps of Send because the bytes must go through SendLast, which takes the deadline;
// the numbering rules are the same.
void CAIMWriter::SendSignOff(std::chrono::steady_clock::time_point deadline) {
    if (link_ == nullptr) return;
    OscarFrame frame(kChannelSignOff, 0);
    const std::string_view bytes = frame.Finish(frame_sequence_);
    if (bytes.empty()) return;
    ++frame_sequence_;
    link_->SendLast(StrView8(bytes), deadline);
}

void CAIMWriter::SendCookie() {
    // The main server's connection numbers its frames from 0 again.
    frame_sequence_ = 0;
    // The 8 covers the four-byte U32 and the four-byte header of the cookie's TLV.
    OscarFrame frame(kChannelSignOn, 8 + cookie_.size());
    frame.U32(1).Tlv(0x06, cookie_);
    Send(frame);
}

void CAIMWriter::SendFamilyVersions() {
    OscarFrame frame = OscarFrame::Snac(0x01, 0x17, 0x17);
    if (IsIcq()) {
        for (const auto& f : kIcqFamilies) frame.U16(f.family).U16(f.version);
    } else {
        for (const auto& f : kAolFamilies) frame.U16(f.family).U16(f.version);
    }
    Send(frame);
}

void CAIMWriter::SendRateRequest() {
    OscarFrame frame = OscarFrame::Snac(0x01, 0x06, 6);
    Send(frame);
}

void CAIMWriter::SendClientCheckAnswer() {
    const Md5Digest empty = Md5Raw(std::string_view());
    OscarFrame frame = OscarFrame::Snac(0x01, 0x20, 0x12);
    // The 16 is the byte length of the digest that follows it.
    frame.U16(16).Bytes(empty);
    Send(frame);
}

void CAIMWriter::SendLoginCompletion() {
    OscarFrame rates = OscarFrame::Snac(0x01, 0x08, 8);
    for (uint16_t rate_class = 1; rate_class <= 5; ++rate_class) rates.U16(rate_class);
    Send(rates);
    // Own information, list limits, the list itself, location, contact, message and privacy limits.
    constexpr struct {
        uint16_t family;
        uint16_t subtype;
        uint32_t request_id;
    } kRequests[] = {{0x01, 0x0E, 0x0E}, {0x13, 0x02, 2}, {0x13, 0x05, 0x00010005}, {0x02, 0x02, 2},
                     {0x03, 0x02, 2},    {0x04, 0x04, 0}, {0x09, 0x02, 4}};
    for (const auto& r : kRequests) {
        OscarFrame frame = OscarFrame::Snac(r.family, r.subtype, r.request_id);
        // A list date and size that never match, so the server always sends the whole list.
        if (r.family == 0x13 && r.subtype == 0x05)
            frame.U8(0x3D).U8(0xFC).U8(0x53).U8(0x81).U16(0x0088);
        Send(frame);
    }
}

void CAIMWriter::SendCapabilities() {
    // 68 is one TLV header of 4 bytes plus four capabilities of 16 bytes, so it changes with the
    // list below.
    OscarFrame frame = OscarFrame::Snac(0x02, 0x04, 4, 68);
    const size_t mark = frame.BeginTlv(0x05);
    frame.Bytes(kCapTyping).Bytes(kCapServerRelay).Bytes(kCapUtf8).Bytes(kCapClient);
    frame.EndTlv(mark);
    Send(frame);
}

void CAIMWriter::SendMessageParameters() {
    constexpr struct {
        uint16_t channel;
        uint32_t flags;
    } kChannels[] = {{1, 0x0000000B}, {2, 0x00000003}, {4, 0x00000003}};
    for (const auto& c : kChannels) {
        OscarFrame frame = OscarFrame::Snac(0x04, 0x02, 2, 16);
        // The fields add up to the 16 bytes given above: 2 + 4 + 2 + 2 + 2 + 4.
        frame.U16(c.channel).U32(c.flags).U16(0x0800).U16(999).U16(999).U32(0);
        Send(frame);
    }
}

void CAIMWriter::SendClientReady() {
    // Seven families with four 16-bit values each make 7 x 8 = 56 bytes.
    OscarFrame frame = OscarFrame::Snac(0x01, 0x02, 2, 56);
    for (const auto& f : kIcqFamilies)
        frame.U16(f.family).U16(f.version).U16(kToolId).U16(kToolVersion);
    Send(frame);
}

void CAIMWriter::SendActivateList() {
    OscarFrame frame = OscarFrame::Snac(0x13, 0x07, 7);
    Send(frame);
}

void CAIMWriter::SendIdleTime() {
    OscarFrame frame = OscarFrame::Snac(0x01, 0x11, 0, 4);
    frame.U32(0);
    Send(frame);
}

void CAIMWriter::SendKeepAlive() {
    OscarFrame frame(kChannelKeepAlive, 0);
    Send(frame);
}

// For ICQ the order depends on the status. Going invisible sets the privacy mode first, so the
// status is not announced under a visible mode; otherwise visibility is opened only after the new
// status is out.
void CAIMWriter::SendSignOnStatus(int32_t status) {
    if (!IsIcq()) {
        SendFullStatus(status);
    } else if (status == kStatusInvisible) {
        SendPrivacy(kPrivacyInvisible, kPrivacyRequestId);
        SendFullStatus(status);
    } else {
        SendFullStatus(status);
        SendPrivacy(kPrivacyVisible, kPrivacyRequestId);
    }
    SendIdleTime();
}

void CAIMWriter::SendFullStatus(int32_t status) {
    OscarFrame frame = OscarFrame::Snac(0x01, 0x1E, 0x1E, 60);
    // This TLV is written by hand: type 6, length 4, then two single bytes and the 16-bit status,
    // which fill exactly those 4 bytes.
    frame.U16(0x0006).U16(4).U8(0x10).U8(0x01).U16(IcqStatusValue(status));
    frame.TlvU16(0x0008, 0);
    // The direct-connection block: no address or port is offered.
    const size_t mark = frame.BeginTlv(0x000C);
    // The chained fields take 23 bytes and the line after them 14, so the block's value is 37
    // bytes long. Both random fields are drawn anew for each status sent.
    frame.U32(0)
        .U32(0)
        .U8(4)
        .U16(8)
        .U32(Random())
        .U16(0)
        .U16(static_cast<uint16_t>(Random()))
        .U32(1);
    frame.Text("Qui").U8(3).U32(0).U32(0).U16(0);
    frame.EndTlv(mark);
    Send(frame);
}

void CAIMWriter::SendPrivacy(uint8_t mode, uint32_t request_id) {
    OscarFrame frame = OscarFrame::Snac(0x13, 0x09, request_id, 16);
    // The 5 is the length of the item's data: a TLV header of 4 bytes and the one-byte mode. The
    // item id must have been set from the server's list for this to address the existing item.
    frame.U16(0).U16(0).U16(privacy_item_id_).U16(4).U16(5).TlvU8(0x00CA, mode);
    Send(frame);
}

}  // namespace quillo::oscar
