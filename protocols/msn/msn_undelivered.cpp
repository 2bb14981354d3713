/*
 * Turns a message that did not arrive into a not-delivered record and posts that to the session
 * under the record's own code.
 */
#include "protocols/msn/msn_undelivered.h"

#include "core/conversation/awaiting_receipts.h"
#include "protocols/msn/msn_session.h"

namespace quillo::msn {

void ReportUndelivered(MsnSession& session, const MessageRecord& message, StrView8 reason) {
    MessageRecord report = AwaitingReceipts::NotDelivered(message, reason);
    session.Post(report, report.code);
}

}  // namespace quillo::msn
