/*
 * Reads an ICQ server reply at fixed offsets and sorts it into an offline message, the end of the
 * list, or other. The kind is set only once sender and text are accepted, so callers must check it
 * before using other fields.
 */
#include "protocols/oscar/icq_server_reply.h"

#include <algorithm>

#include "core/model/utc_time.h"
#include "protocols/oscar/message_text.h"
#include "protocols/oscar/oscar_text.h"
#include "protocols/oscar/oscar_wire.h"

namespace quillo::oscar {
namespace {

constexpr uint16_t kReplyOfflineMessage = 0x0041;
constexpr uint16_t kReplyOfflineEnd = 0x0042;
constexpr size_t kTextLimit = 1498;

}  // namespace

IcqServerReply ParseIcqServerReply(const ByteReader& body, int code_page) {
    IcqServerReply reply;
    const auto type = body.U16Le(20);
    if (type == kReplyOfflineEnd) {
        reply.kind = IcqServerReply::Kind::kOfflineEnd;
        return reply;
    }
    if (type != kReplyOfflineMessage) return reply;
    const auto sender = body.U32Le(24);
    const auto length = body.U16Le(36);
    if (!sender || !length || *sender == 0) return reply;
    reply.sender = std::to_string(*sender);
    if (reply.sender.size() <= 1) return reply;
    // The length counts a closing zero byte: 6 copies 5 bytes, and 5000 is held to 1498. The test
    // for 0 keeps the subtraction from wrapping.
    const size_t n = *length == 0 ? 0 : std::min<size_t>(*length - 1u, kTextLimit);
    const std::string_view raw = CopyBytes(body, 38, n, kTextLimit).Sv();
    std::string text = "Offline Msg: ";
    // Tags go before entities are decoded, so an escaped angle bracket is not mistaken for markup.
    text += RemoveHtmlTags(raw);
    reply.text = Utf8FromCodePageText(DecodeAngleEntities(text, false), code_page);
    reply.kind = IcqServerReply::Kind::kOfflineMessage;
    // The date the server stored the message with, in UTC: year (LE u16 at 28), month, day,
    // hour and minute (one byte each, 30 to 33).
    const auto year = body.U16Le(28);
    const auto month = body.U8(30);
    const auto day = body.U8(31);
    const auto hour = body.U8(32);
    const auto minute = body.U8(33);
    if (year && month && day && hour && minute)
        reply.sent_at = UnixSecondsOfUtc(*year, *month, *day, *hour, *minute, 0);
    return reply;
}

}  // namespace quillo::oscar
