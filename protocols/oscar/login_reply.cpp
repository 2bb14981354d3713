/*
 * Reads the authorisation server's answer as a strict sequence of TLVs: an optional skipped one,
 * then login, address and cookie. Each step that does not fit ends the parse with its own result,
 * so the caller can tell how far the reply was usable. Host, port and cookie are complete together
 * only with kOk.
 */
#include "protocols/oscar/login_reply.h"

#include <algorithm>

#include "protocols/oscar/oscar_wire.h"

namespace quillo::oscar {
namespace {

constexpr uint16_t kTlvLogin = 0x01;
constexpr uint16_t kTlvAddress = 0x05;
constexpr uint16_t kTlvCookie = 0x06;
constexpr uint16_t kTlvSkipped = 0x8E;

// The five-digit limit rules out overflow, and the range check then refuses 0 and values such as
// 99999. The port is written only on success.
bool ParsePort(StrView8 digits, int32_t& port) {
    if (digits.IsEmpty() || digits.Length() > 5) return false;
    for (int32_t i = 0; i < digits.Length(); ++i)
        if (digits.CharAt(i) < '0' || digits.CharAt(i) > '9') return false;
    const int64_t value = digits.ParseDecimal();
    if (value < 1 || value > 0xFFFF) return false;
    port = static_cast<int32_t>(value);
    return true;
}

}  // namespace

LoginReply ParseLoginReply(const ByteReader& body, size_t start) {
    LoginReply reply;
    size_t pos = start;
    auto tlv = TlvAt(body, pos);
    // Only one such TLV is passed over, and only in front of the login.
    if (tlv && tlv->type == kTlvSkipped) {
        pos += tlv->size();
        tlv = TlvAt(body, pos);
    }
    if (!tlv || tlv->type != kTlvLogin) {
        reply.result = LoginReply::Result::kNoLogin;
        return reply;
    }
    pos += tlv->size();
    tlv = TlvAt(body, pos);
    if (!tlv || tlv->type != kTlvAddress) {
        reply.result = LoginReply::Result::kNoAddress;
        return reply;
    }
    const StrView8 address = CopyBytes(body, tlv->value_offset, tlv->length, kMaxFlapBody);
    pos += tlv->size();

    // The cookie goes back to the main server as it came: exactly its TLV's value, whatever its
    // length, and only when the whole of it is in the frame (a cut cookie is never sent).
    const auto cookie = TlvAt(body, pos);
    if (!cookie || cookie->type != kTlvCookie) {
        reply.result = LoginReply::Result::kNoCookie;
        return reply;
    }
    const ByteReader value = body.Slice(cookie->value_offset, cookie->length);
    reply.cookie.assign(reinterpret_cast<const char*>(value.bytes().data()), value.size());

    const int32_t colon = address.FindLastChar(':');
    // A colon at 0 means an empty host and a negative index means no colon. The capacity check
    // must come before Assign, so that an overlong host is refused. For "host:5190" the colon is
    // at 4, giving "host" and 5190.
    if (colon <= 0 || colon > reply.host.Capacity() ||
        !ParsePort(address.From(colon + 1), reply.port)) {
        // The cookie has already been copied at this point, so its presence does not show success.
        reply.result = LoginReply::Result::kBadAddress;
        return reply;
    }
    reply.host.Assign(address.Left(colon));
    reply.result = LoginReply::Result::kOk;
    return reply;
}

}  // namespace quillo::oscar
