#include "protocols/oscar/list_change_reader.h"

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "protocols/oscar/oscar_text.h"
#include "protocols/oscar/status_values.h"

namespace quillo::oscar {
namespace {

constexpr size_t kSnacHeaderSize = 10;
constexpr uint16_t kResultOk = 0;
constexpr uint16_t kResultAuthorisationRequired = 0x000E;

using Kind = ListStep::Kind;
using Phase = ListChangePhase;

// Builds the reply of one result: the steps in order, then where the change stands.
class Reply {
  public:
    explicit Reply(ListChangeReply& out) : out_(out) {}
    Reply& Do(Kind kind, ImEvent code = ImEvent::None) {
        out_.steps.push_back({kind, code});
        return *this;
    }
    // The change waits for the next result in phase.
    void WaitIn(Phase phase) { out_.next = phase; }
    // Edit end when asked, the error when there is one; the change is over.
    void Finish(bool end_edit, ImEvent error = ImEvent::None) {
        if (end_edit) Do(Kind::kEditEnd);
        if (error != ImEvent::None) Do(Kind::kReportError, error);
        out_.next.reset();
    }
    void Unexpected() {
        out_.verdict = ListChangeReply::Verdict::kUnexpected;
        out_.steps.clear();
    }

  private:
    ListChangeReply& out_;
};

void AddContact(ListChangeReply& out, Phase phase, int32_t service) {
    const uint16_t result = out.result;
    const bool ok = result == kResultOk;
    ContactRecord& c = out.record;
    Reply reply(out);
    // The contact is reported as a list item, as the list itself would describe it: a later
    // rename writes the waiting mark from authorised, so it must be right.
    c.item_kind = kItemKindContact;
    c.item_type = kItemContact;
    switch (phase) {
        case Phase::kItemSent:
            c.authorised = result == kResultAuthorisationRequired ? 0 : 1;
            if (ok) {
                if (service == kAol) c.id.Assign(NormaliseScreenName(c.id.Sv()));
                reply.Do(Kind::kReportContact, ImEvent::ContactAdded)
                    .Do(Kind::kMembersAdding, ImEvent::ServerListError)
                    .WaitIn(Phase::kMembersSent);
            } else if (result == kResultAuthorisationRequired) {
                reply.Do(Kind::kReportContact, ImEvent::ContactAdded)
                    .Do(Kind::kEditEnd)
                    .Do(Kind::kAuthorisationRequest)
                    .Do(Kind::kEditStart)
                    .Do(Kind::kAddWaitingItem)
                    .WaitIn(Phase::kWaitingItemSent);
            } else {
                reply.Finish(true, ImEvent::ServerListError);
            }
            return;
        case Phase::kMembersSent:
            // A group that does not list its new member has not taken the contact in.
            if (ok) reply.Do(Kind::kEditEnd).Do(Kind::kClientSideAdd);
            reply.Finish(!ok, ok ? ImEvent::None : ImEvent::ServerListError);
            return;
        case Phase::kWaitingItemSent:
            if (ok) {
                reply.Do(Kind::kMembersAdding, ImEvent::ServerListError)
                    .WaitIn(Phase::kWaitingMembersSent);
            } else {
                reply.Do(Kind::kReportContact, ImEvent::ContactRemoved);
                reply.Finish(true, ImEvent::ListAuthRequestFailed);
            }
            return;
        case Phase::kWaitingMembersSent:
            if (!ok) reply.Do(Kind::kReportContact, ImEvent::ContactRemoved);
            reply.Finish(true, ok ? ImEvent::None : ImEvent::ListAddAuthFailed);
            return;
        case Phase::kMasterGroupSent:
            break;
    }
    reply.Unexpected();
}

void RemoveContact(ListChangeReply& out, Phase phase) {
    const bool ok = out.result == kResultOk;
    Reply reply(out);
    switch (phase) {
        case Phase::kItemSent:
            if (ok) {
                reply.Do(Kind::kReportContact, ImEvent::ContactRemoved)
                    .Do(Kind::kMembersRemoving, ImEvent::ListRemoveMembersFailed)
                    .WaitIn(Phase::kMembersSent);
            } else {
                reply.Finish(true, ImEvent::ListRemoveFailed);
            }
            return;
        case Phase::kMembersSent:
            reply.Finish(true, ok ? ImEvent::None : ImEvent::ListRemoveMembersFailed);
            return;
        default:
            reply.Unexpected();
    }
}

void RenameContact(ListChangeReply& out, Phase phase) {
    const bool ok = out.result == kResultOk;
    Reply reply(out);
    if (phase != Phase::kItemSent) return reply.Unexpected();
    if (ok) reply.Do(Kind::kReportContact, ImEvent::ContactRenamed);
    reply.Finish(false, ok ? ImEvent::None : ImEvent::ListRenameFailed);
}

void AddGroup(ListChangeReply& out, Phase phase) {
    const bool ok = out.result == kResultOk;
    Reply reply(out);
    switch (phase) {
        case Phase::kItemSent:
            if (ok) {
                reply.Do(Kind::kKeepGroup)
                    .Do(Kind::kMasterGroup)
                    .Do(Kind::kEditEnd)
                    .WaitIn(Phase::kMasterGroupSent);
            } else {
                // The edit ends, but the group change stays pending: a later result may still
                // finish it (without an edit, which the session never ends twice).
                reply.Do(Kind::kEditEnd)
                    .Do(Kind::kReportError, ImEvent::ListAddGroupFailed)
                    .WaitIn(Phase::kItemSent);
            }
            return;
        case Phase::kMasterGroupSent:
            if (ok) reply.Do(Kind::kReportGroup, ImEvent::GroupAdded);
            reply.Finish(false, ok ? ImEvent::None : ImEvent::ListAddGroupMembersFailed);
            return;
        default:
            reply.Unexpected();
    }
}

}  // namespace

ListChangeReply ReadListChangeResult(const SsiOperation* pending, const ByteReader& body,
                                     int32_t service) {
    ListChangeReply out;
    // The header and at least one u16 result.
    if (!body.Has(0, kSnacHeaderSize + 2)) {
        out.verdict = ListChangeReply::Verdict::kUnreadable;
        return out;
    }
    out.result = *body.U16Be(body.size() - 2);
    const uint32_t request_id = *body.U32Be(6);
    if (request_id == kPrivacyRequestId || request_id == kPrivacyRestoreRequestId) {
        out.verdict = ListChangeReply::Verdict::kPrivacyResult;
        return out;
    }
    if (pending == nullptr) {
        out.verdict = ListChangeReply::Verdict::kNothingPending;
        return out;
    }
    if (request_id != pending->request_id) {
        out.verdict = ListChangeReply::Verdict::kOtherRequest;
        return out;
    }
    out.record = pending->record;
    switch (pending->kind) {
        case SsiOperation::kAddContact:
            AddContact(out, pending->phase, service);
            break;
        case SsiOperation::kRemoveContact:
            RemoveContact(out, pending->phase);
            break;
        case SsiOperation::kRenameContact:
            RenameContact(out, pending->phase);
            break;
        case SsiOperation::kAddGroup:
            AddGroup(out, pending->phase);
            break;
    }
    return out;
}

}  // namespace quillo::oscar
