#include "core/session/list_bounds.h"

#include "core/model/contact_record.h"
#include "core/model/notice_record.h"
#include "core/session/event_codes.h"

namespace quillo {

void ListCutReport::Report(SessionHost& host, int32_t service, Cut what) {
    bool& reported = reported_[what == Cut::kContacts ? 0 : 1];
    if (reported) return;
    reported = true;
    ContactRecord service_contact(service);
    NoticeRecord notice(&service_contact);
    notice.text.Append("the server lists more than ");
    if (what == Cut::kContacts) {
        notice.text.AppendDecimal(kMaxContactsPerService);
        notice.text.Append(" contacts: the rest are dropped");
    } else {
        notice.text.AppendDecimal(kMaxGroupsPerService);
        notice.text.Append(" groups: the rest are dropped");
    }
    notice.code = ImEvent::LogLine;
    host.Notify(notice);
    notice.code = ImEvent::ContactListCut;
    host.Notify(notice);
}

}  // namespace quillo
