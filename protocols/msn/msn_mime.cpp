#include "protocols/msn/msn_mime.h"

#include "protocols/msn/msn_protocol.h"

namespace quillo::msn {
namespace {

constexpr StrView8 kTextHeaders =
    "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
    "X-MMS-IM-Format: FN=; EF=; CO=0; CS=0; PF=00\r\n\r\n";
constexpr StrView8 kOwnMarker = "Quillo: YES";

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

int32_t NextTextPiece(StrView8 text, int32_t max) {
    if (text.Length() <= max) return text.Length();
    if (max <= 0) return 0;
    // Step back over continuation bytes to the start of the sequence that the cut would split.
    int32_t cut = max;
    for (int32_t back = 0; back < 4 && cut > 0 && IsContinuation(text.Data()[cut]); ++back) --cut;
    return cut > 0 && !IsContinuation(text.Data()[cut]) ? cut : max;
}

bool BuildTextMessage(StrView8 text, EditStr8& mime) {
    mime.Zero();
    return mime.Append(kTextHeaders) && mime.Append(text);
}

bool BuildTypingMessage(StrView8 login, EditStr8& mime) {
    mime.Zero();
    return mime.Append("MIME-Version: 1.0\r\nContent-Type: text/x-msmsgscontrol\r\nTypingUser: ") &&
           mime.Append(login) && mime.Append("\r\n") && mime.Append(kOwnMarker) &&
           mime.Append("\r\n\r\n");
}

bool IsTypingMessage(StrView8 payload) {
    const int32_t end = payload.Find("\r\n\r\n");
    if (end < 0) return false;
    const StrView8 headers = payload.Left(std::min(end + 2, kHeaderKeep));
    return headers.Find("Content-Type: text/x-msmsgscontrol") >= 0 &&
           headers.Find("TypingUser:") >= 0;
}

bool ReadTextMessage(StrView8 payload, StrView8 sender, StrView8& body) {
    const int32_t end = payload.Find("\r\n\r\n");
    if (end < 0) return false;
    // The headers with the line end of the last one.
    const StrView8 headers = payload.Left(std::min(end + 2, kHeaderKeep));
    if (headers.Find(kOwnMarker) >= 0 || headers.Find("TypingUser:") >= 0 ||
        headers.Find("Content-Type: text/plain") < 0 || sender.Equals(kSystemSender))
        return false;
    body = payload.From(end + 4).Left(kBodyKeep);
    return true;
}

}  // namespace quillo::msn
