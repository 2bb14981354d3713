// OscarSession: carries out what the list-change reader made of the server's result, after the
// reading is over.
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "protocols/oscar/list_change_reader.h"
#include "protocols/oscar/oscar_session.h"

namespace quillo::oscar {

void OscarSession::OnListChangeResult(const ByteReader& body) {
    const ListChangeReply reply = ReadListChangeResult(list_change_.get(), body, service());
    switch (reply.verdict) {
        case ListChangeReply::Verdict::kTaken:
            break;
        case ListChangeReply::Verdict::kUnreadable:
            if (!list_change_) return;
            // The change cannot learn how its request went: it fails, and its edit is closed.
            Log("OSCAR list change: a result too short to read ends the change");
            DropChange();
            RaiseListError(ImEvent::ServerListError);
            return;
        case ListChangeReply::Verdict::kPrivacyResult:
            return;
        case ListChangeReply::Verdict::kNothingPending:
            // A late result of a change that a newer one replaced, or a stray one.
            Log("OSCAR list change: a result with no change pending, ignored");
            return;
        case ListChangeReply::Verdict::kOtherRequest:
            Log("OSCAR list change: a result for another request than the change's, ignored");
            return;
        case ListChangeReply::Verdict::kUnexpected:
            Log("OSCAR list change: a result the change does not wait for, ignored");
            return;
    }
    // Where the change stands is settled before anything is reported: a report may start the
    // next change, which must not be undone by what this one still does.
    if (reply.next) {
        list_change_->phase = *reply.next;
        list_change_->record = reply.record;
    } else {
        list_change_.reset();
    }
    SsiOperation* const ongoing = list_change_.get();
    for (const ListStep& step : reply.steps) {
        if (CarryOut(step, reply.record, ongoing)) continue;
        // The group's item could not be made: the change ends with the step's error.
        CloseEdit();
        RaiseListError(step.code);
        if (list_change_.get() == ongoing) list_change_.reset();
        return;
    }
}

bool OscarSession::CarryOut(const ListStep& step, const ContactRecord& record,
                            SsiOperation* change) {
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
            OpenEdit();
            return true;
        case ListStep::Kind::kEditEnd:
            CloseEdit();
            return true;
        case ListStep::Kind::kAddWaitingItem:
            writer_->SendAddItem(ContactItem(record, true));
            Awaits(change, kAddItemRequestId);
            return true;
        case ListStep::Kind::kMembersAdding:
        case ListStep::Kind::kMembersRemoving: {
            const bool adding = step.kind == ListStep::Kind::kMembersAdding;
            if (!writer_->SendGroupMembers(record.ref, Contacts(), adding ? &record : nullptr,
                                           adding ? nullptr : &record))
                return false;
            Awaits(change, kMembersRequestId);
            return true;
        }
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
            Awaits(change, kMasterGroupRequestId);
            return true;
    }
    return true;
}

}  // namespace quillo::oscar
