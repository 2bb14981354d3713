#include "core/session/stream_fault.h"

#include "core/model/contact_record.h"
#include "core/model/notice_record.h"
#include "core/session/event_codes.h"

namespace quillo {

void RaiseMalformedStream(SessionHost& host, int32_t service, StrView8 cause) {
    ContactRecord service_contact(service);
    NoticeRecord notice(&service_contact);
    notice.code = ImEvent::MalformedStream;
    notice.text.Assign(cause);
    host.Notify(notice);
}

bool UnfinishedFrameWatch::StuckAtKeepAlive(bool frame_open) {
    // Worked out before the saved values are overwritten. If completed_ went from 7 to 8, the open
    // frame is a newer one, so this is false.
    const bool stuck = frame_open && open_at_check_ && completed_ == completed_at_check_;
    open_at_check_ = frame_open;
    completed_at_check_ = completed_;
    return stuck;
}

}  // namespace quillo
