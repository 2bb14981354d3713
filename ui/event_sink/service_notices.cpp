/*
 * Reports a fixed set of sign-in and stream events as messages, once per service until that
 * service signs in again. OnEvent looks the event up in a table, uses the row's position as a bit
 * in the service's mask, and shows the message only when that bit was clear. SignedIn clears the
 * mask.
 */
#include "ui/event_sink/service_notices.h"

#include "core/model/message_record.h"
#include "core/model/notice_record.h"
#include "core/session/event_codes.h"
#include "lang/resource_ids.h"
#include "platform/qt/message_box.h"
#include "ui/common/ui_messages.h"
#include "ui/common/ui_text.h"

namespace quillo::ui {

namespace {

using platform::MessageIcon;

struct Notice {
    ImEvent code;
    uint32_t text;
    MessageIcon icon;
};

// A cut list still works: it informs; the others ended the sign-in or the connection.
constexpr Notice kNotices[] = {
    {ImEvent::SignOnStepMissing, res::kStrSignOnStepMissing, MessageIcon::kStop},
    {ImEvent::RedirectLimit, res::kStrRedirectLimit, MessageIcon::kStop},
    {ImEvent::RedirectUnusable, res::kStrRedirectUnusable, MessageIcon::kStop},
    {ImEvent::MalformedStream, res::kStrMalformedStream, MessageIcon::kStop},
    {ImEvent::ContactListCut, res::kStrContactListCut, MessageIcon::kInformation},
};

// What the service said, when the record carries words of its own.
QString WordsOf(const Record& record) {
    if (const NoticeRecord* notice = record.As<NoticeRecord>()) return FromUtf8(notice->text);
    if (const MessageRecord* message = record.As<MessageRecord>()) return FromUtf8(message->text);
    return {};
}

}  // namespace

bool ServiceNotices::OnEvent(const Record& record) {
    // The row number doubles as the bit: ContactListCut is row 4, so its bit is 1 << 4 = 16. The
    // 32-bit mask limits the table to 32 rows.
    for (size_t i = 0; i < std::size(kNotices); ++i) {
        const Notice& notice = kNotices[i];
        if (notice.code != record.code) continue;
        const int32_t service = record.protocol;
        // A service outside the valid range has no mask to index, so its notice is shown on every
        // occurrence.
        if (IsValidService(service)) {
            uint32_t& shown = shown_[static_cast<size_t>(service - kFirstService)];
            const uint32_t bit = 1u << i;
            // A repeat still counts as handled, which keeps the caller from passing the record on.
            if ((shown & bit) != 0) return true;
            shown |= bit;
        }
        QString text = ServiceNameText(service) + QStringLiteral(": ") +
                       LibraryText(context_.Library(), notice.text);
        const QString words = WordsOf(record);
        // The full stop and line break are added only when the service's own words follow.
        if (!words.isEmpty()) text += QStringLiteral(".\n") + words;
        context_.Messages().ShowText(text, notice.icon);
        return true;
    }
    return false;
}

void ServiceNotices::SignedIn(int32_t service) {
    if (IsValidService(service)) shown_[static_cast<size_t>(service - kFirstService)] = 0;
}

}  // namespace quillo::ui
