// OscarSession: carries out what the list-change reader made of the server's result, after the
// reading is over.
#include "core/model/protocol_id.h"
#include "protocols/oscar/list_change_reader.h"
#include "protocols/oscar/oscar_session.h"

namespace quillo::oscar {

void OscarSession::OnListChangeResult(const ByteReader& body) {
    std::unique_ptr<SsiOperation>& pending = writer_->pending();
    const ListChangeReply reply = ReadListChangeResult(pending.get(), body, service());
    switch (reply.verdict) {
        case ListChangeReply::Verdict::kTaken:
            break;
        case ListChangeReply::Verdict::kUnreadable:
        case ListChangeReply::Verdict::kPrivacyResult:
            return;
        case ListChangeReply::Verdict::kNothingPending:
            // A late result of a change that a newer one replaced, or a stray one.
            Log("OSCAR list change: a result with no change pending, ignored");
            return;
        case ListChangeReply::Verdict::kUnexpected:
            Log("OSCAR list change: a result the change does not wait for, ignored");
            return;
    }
    // Where the change stands is settled before anything is reported: a report may start the
    // next change, which must not be undone by what this one still does.
    if (reply.next) {
        pending->phase = *reply.next;
        pending->record = reply.record;
    } else {
        pending.reset();
    }
    const SsiOperation* const ongoing = pending.get();
    for (const ListStep& step : reply.steps) {
        if (CarryOut(step, reply.record)) continue;
        // The group's item could not be made: the change ends with the step's error.
        writer_->SendEditEnd();
        RaiseListError(step.code);
        if (pending.get() == ongoing) pending.reset();
        return;
    }
}

bool OscarSession::CarryOut(const ListStep& step, const ContactRecord& record) {
    switch (step.kind) {
        case ListStep::Kind::kReportContact: {
            ContactRecord report = record;
            report.status = kStatusOffline;
            report.code = step.code;
            Raise(report);
            return true;
        }
        case ListStep::Kind::kReportGroup: {
            ContactRecord report = record;
            report.code = step.code;
            Raise(report);
            return true;
        }
        case ListStep::Kind::kReportError:
            RaiseListError(step.code);
            return true;
        case ListStep::Kind::kEditStart:
            writer_->SendEditStart();
            return true;
        case ListStep::Kind::kEditEnd:
            writer_->SendEditEnd();
            return true;
        case ListStep::Kind::kAddWaitingItem:
            writer_->SendAddItem(ContactItem(record, true));
            return true;
        case ListStep::Kind::kMembersAdding:
            return writer_->SendGroupMembers(record.ref, Contacts(), &record, nullptr);
        case ListStep::Kind::kMembersRemoving:
            return writer_->SendGroupMembers(record.ref, Contacts(), nullptr, &record);
        case ListStep::Kind::kClientSideAdd:
            writer_->SendClientSideAdd(record.id);
            return true;
        case ListStep::Kind::kAuthorisationRequest:
            writer_->SendAuthorisationRequest(record.id);
            return true;
        case ListStep::Kind::kKeepGroup:
            writer_->AddGroupOnce(record);
            return true;
        case ListStep::Kind::kMasterGroup:
            writer_->SendMasterGroup();
            return true;
    }
    return true;
}

}  // namespace quillo::oscar
