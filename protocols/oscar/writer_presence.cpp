// CAIMWriter: the user's status, away texts, and the throttled fetching of AOL away texts.
#include "core/model/protocol_id.h"
#include "protocols/oscar/caim_writer.h"
#include "protocols/oscar/oscar_text.h"
#include "protocols/oscar/status_values.h"

namespace quillo::oscar {
namespace {

constexpr std::string_view kDefaultAolAwayText =
    "I'm away right now.\nConnected from mobile with Quillo";
constexpr std::string_view kAolHtmlPrefix = "<HTML><BODY BGCOLOR=\"#ffffff\"><FONT LANG=\"0\">";
constexpr std::string_view kAolHtmlSuffix = "</FONT></BODY></HTML>";
constexpr int kUsAsciiCodePage = 20127;

}  // namespace

// One TLV with a 4-byte value: the flags in the upper half, the status in the lower. With its
// 4-byte header it fills the 8 bytes reserved.
void CAIMWriter::SendShortStatus(uint16_t flags, uint16_t value) {
    OscarFrame frame = OscarFrame::Snac(0x01, 0x1E, 0x1E, 8);
    frame.U16(0x0006).U16(4).U16(flags).U16(value);
    Send(frame);
}

// Sends what the change from writer_status_ to the new status calls for. writer_status_ must keep
// the old value until the end, since the steps for leaving invisibility depend on it.
void CAIMWriter::Announce(int32_t status, StrView8 text) {
    if (IsIcq()) {
        // Going invisible sets the privacy mode before the status goes out; coming back, the
        // status is sent first and the mode restored last.
        if (status == kStatusInvisible) SendPrivacy(kPrivacyInvisible, kPrivacyRequestId);
        SendShortStatus(0x0101, IcqStatusValue(status));
        if (status != kStatusOnline && !text.IsEmpty()) SendAwayText(text);
        if (writer_status_ == kStatusInvisible && status != kStatusInvisible)
            SendPrivacy(kPrivacyVisible, kPrivacyRestoreRequestId);
        writer_status_ = status;
        return;
    }
    if (status == kStatusInvisible) {
        // Sent only on the change to invisible; a repeated announcement sends nothing. The text is
        // not used in this state.
        if (writer_status_ != kStatusInvisible) SendShortStatus(0, 0x0100);
        writer_status_ = status;
        return;
    }
    if (writer_status_ == kStatusInvisible) SendShortStatus(0, 0);
    if (status == kStatusAway) {
        SendAwayText(text.IsEmpty() ? StrView8(kDefaultAolAwayText) : text);
    } else if (status == kStatusOnline) {
        // Coming online removes the away text. A status other than away, online or invisible
        // leaves the text as it was.
        SendClearAwayText();
    }
    writer_status_ = status;
}

void CAIMWriter::SendAwayText(StrView8 utf8_text) {
    std::string text = utf8_text.ToStd();
    // The HTML wrapping comes before the choice of encoding, so that choice and the lengths apply
    // to the complete text.
    if (!IsIcq()) text = std::string(kAolHtmlPrefix) + text + std::string(kAolHtmlSuffix);
    const std::string ascii = CodePageFromUtf8Text(text, kUsAsciiCodePage);
    // Equal length is taken as plain ASCII. A character such as "é" needs two bytes in UTF-8, so a
    // conversion that writes one byte for it comes out shorter.
    const bool plain = ascii.size() == text.size();
    const std::string_view label = IsIcq() ? "text/x-aolrtf; charset=" : "text/aolrtf; charset=";
    std::string type(label);
    std::string value;
    if (plain) {
        type += "\"us-ascii\"";
        value = ascii;
    } else if (IsIcq()) {
        type += "\"unicode-2-0\"";
        value = Ucs2BeFromUtf8(text);
    } else {
        type += "\"utf-8\"";
        value = text;
    }
    // The 8 is the type and length fields of the two TLVs.
    OscarFrame frame = OscarFrame::Snac(0x02, 0x04, 0x00020004, 8 + type.size() + value.size());
    frame.Tlv(0x0003, type).Tlv(0x0004, value);
    Send(frame);
}

void CAIMWriter::SendClearAwayText() {
    OscarFrame frame = OscarFrame::Snac(0x02, 0x04, 0x00020004, 4);
    frame.TlvEmpty(0x0004);
    Send(frame);
}

void CAIMWriter::SendAwayTextRequest(StrView8 id) {
    OscarFrame frame = OscarFrame::Snac(0x02, 0x05, 3, 4 + static_cast<size_t>(id.Length()));
    frame.U16(3).ShortString(id.Sv());
    Send(frame);
}

// The first request goes out at once and starts the interval; requests made while it runs wait in
// the queue.
void CAIMWriter::FetchAwayText(const ContactRecord& contact) {
    if (fetch_busy_) {
        away_fetch_queue_.push_back(contact);
        return;
    }
    SendAwayTextRequest(contact.id);
    fetch_busy_ = true;
    fetch_timer_.Arm(kAwayFetchIntervalMs);
}

// Sends up to kAwayFetchBatch waiting requests per interval. Once the queue is empty the timer
// stops in the same call, so the next fetch is again sent at once.
void CAIMWriter::OnFetchInterval() {
    for (size_t i = 0; i < kAwayFetchBatch && !away_fetch_queue_.empty(); ++i) {
        SendAwayTextRequest(away_fetch_queue_.front().id);
        away_fetch_queue_.pop_front();
    }
    if (away_fetch_queue_.empty()) {
        fetch_busy_ = false;
        fetch_timer_.Disarm();
    }
}

}  // namespace quillo::oscar
