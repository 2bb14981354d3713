#include "protocols/oscar/icq_server_reply.h"

#include <algorithm>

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
    const size_t n = *length == 0 ? 0 : std::min<size_t>(*length - 1u, kTextLimit);
    const std::string_view raw = CopyBytes(body, 38, n, kTextLimit).Sv();
    std::string text = "Offline Msg: ";
    text += RemoveHtmlTags(raw);
    reply.text = Utf8FromCodePageText(DecodeAngleEntities(text, false), code_page);
    reply.kind = IcqServerReply::Kind::kOfflineMessage;
    return reply;
}

}  // namespace quillo::oscar
