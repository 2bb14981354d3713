#include "apps/cli/record_json.h"

#include "core/model/account_record.h"
#include "core/model/fault_record.h"
#include "core/model/message_record.h"
#include "core/model/notice_record.h"
#include "core/session/event_codes.h"

#include <utility>

namespace quillo::cli {

void AddContactFields(JsonLine& line, const ContactRecord& c) {
    line.Text("id", c.id)
        .Text("name", c.name)
        .Text("group", c.group)
        .Text("ref", c.ref)
        .Number("status", c.status)
        .Text("status_text", c.status_text)
        .Number("blocked", c.blocked)
        .Number("authorised", c.authorised)
        .Number("flags", c.flags)
        .Text("item_id", c.item_id)
        .Number("item_kind", c.item_kind)
        .Number("item_type", c.item_type)
        .Text("dc_address", c.dc_address)
        .Number("dc_port", c.dc_port);
}

std::string EventJson(const Record& record) {
    JsonLine line;
    line.Number("code", EventNumber(record.code)).Number("service", record.protocol);
    if (const ContactRecord* contact = record.As<ContactRecord>()) {
        AddContactFields(line, *contact);
    } else if (const MessageRecord* message = record.As<MessageRecord>()) {
        line.Text("text", message->text).Number("icon", message->icon);
        if (message->reason != 0) line.Number("reason", message->reason);
        if (message->local_id != 0) line.Number("local_id", message->local_id);
        if (record.code == ImEvent::Typing) line.Number("chat_state", message->chat_state);
        AddContactFields(line, message->contact);
    } else if (const NoticeRecord* notice = record.As<NoticeRecord>()) {
        line.Text("text", notice->text);
    } else if (const FaultRecord* fault = record.As<FaultRecord>()) {
        const ConnectionFault& f = fault->fault;
        line.Text("text", fault->text)
            .Number("kind", static_cast<int32_t>(f.kind))
            .Text("reason", FaultReasonText(f.reason))
            .Text("host", f.host)
            .Number("port", f.port)
            .Number("retried", fault->retried ? 1 : 0);
        if (f.kind == FaultKind::kCertificate) {
            line.Text("fingerprint", f.fingerprint)
                .Text("not_before", f.not_before)
                .Text("not_after", f.not_after)
                .Number("trustable", f.Trustable() ? 1 : 0);
        }
    } else if (const AccountRecord* account = record.As<AccountRecord>()) {
        line.Text("login", account->login)
            .Text("host", account->host)
            .Number("port", account->port)
            .Number("secure", account->secure)
            .Number("status", account->status)
            .Text("status_text", account->status_text)
            .Number("attempts_left", account->attempts_left);
    }
    return std::move(line).Finish();
}

std::string ContactJson(const ContactRecord& contact) {
    JsonLine line;
    line.Number("service", contact.protocol);
    AddContactFields(line, contact);
    return std::move(line).Finish();
}

}  // namespace quillo::cli
