#include "core/session/session_log.h"

#include "core/model/contact_record.h"
#include "core/model/notice_record.h"
#include "core/session/event_codes.h"

namespace quillo {

void PostLogLine(SessionHost& host, int32_t service, StrView8 text) {
    ContactRecord service_contact(service);
    NoticeRecord notice(&service_contact);
    notice.text = text;
    notice.code = ImEvent::LogLine;
    host.Notify(notice);
}

void FormatRefusedIdentifier(StrView8 what, int32_t length, EditStr8& out) {
    // Assign replaces whatever out held; "id" with length 300 gives "id refused: 300 bytes do not
    // fit".
    out.Assign(what);
    out.Append(" refused: ");
    out.AppendDecimal(length);
    out.Append(" bytes do not fit");
}

void LogRefusedIdentifier(SessionHost& host, int32_t service, StrView8 what, int32_t length) {
    StrBuf8<200> line;
    FormatRefusedIdentifier(what, length, line);
    PostLogLine(host, service, line);
}

}  // namespace quillo
