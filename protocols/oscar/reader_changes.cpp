// CAIMReader: the server's results for a list change in flight, and the authorisation requests
// and notices that contacts send.
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "protocols/oscar/caim_reader.h"
#include "protocols/oscar/caim_writer.h"
#include "protocols/oscar/oscar_session.h"
#include "protocols/oscar/oscar_text.h"

namespace quillo::oscar {
namespace {

constexpr uint16_t kResultOk = 0;
constexpr uint16_t kResultAuthorisationRequired = 0x000E;

}  // namespace

// Closes the change in flight; an event of 0 means there is no error to report. Resetting
// pending() drops the operation, so the op and c that OnListChangeResult holds must not be used
// after this call, which is why its callers return or fall out of the switch at once.
void CAIMReader::FinishChange(bool end_edit, int32_t event) {
    if (end_edit) writer().SendEditEnd();
    if (event != 0) session_.RaiseListError(event);
    writer().pending().reset();
}

// Moves the pending operation one step on per server result. op->step says which request the
// result answers, so it must be set to the next step whenever another request that expects a
// result goes out.
void CAIMReader::OnListChangeResult(const ByteReader& body) {
    CAIMWriter& w = writer();
    SsiOperation* op = w.pending().get();
    // The size check also keeps size() - 2 below from wrapping round.
    if (op == nullptr || body.size() < 2) return;
    const uint16_t result = *body.U16Be(body.size() - 2);
    ContactRecord& c = op->record;
    const auto raise = [&](int32_t code) {
        // Status and event code go into a copy, so the pending record keeps its own values for the
        // items still to be sent.
        ContactRecord copy = c;
        copy.status = kStatusOffline;
        copy.code = code;
        session_.Raise(copy);
    };
    const auto members = [&](const ContactRecord* added, const ContactRecord* removed) {
        return w.SendGroupMembers(c.ref, session_.Contacts(), added, removed);
    };
    switch (op->kind) {
        // An item accepted at once takes steps 1 and 2 (item, group members). One that needs
        // authorisation takes 1, 3 and 4: refused item, second item, group members.
        case SsiOperation::kAddContact:
            // The contact is reported as a list item, as the list itself would describe it: a
            // later rename writes the waiting mark from authorised, so it must be right.
            c.item_kind = kItemKindContact;
            c.item_type = kItemContact;
            // Set at step 1 only: result 0x000E gives 0 and other results give 1. The result of
            // step 3 must not overwrite it, because a contact still waiting would then look
            // authorised.
            if (op->step == 1) c.authorised = result == kResultAuthorisationRequired ? 0 : 1;
            if (op->step == 1 && result == kResultOk) {
                // Done before the contact is raised, so that its id has the form that
                // ReadListItems gives to the same contact at the next sign-on.
                if (session_.service() == kAol) c.id.Assign(NormaliseScreenName(c.id.Sv()));
                raise(kEventContactAdded);
                if (!members(&c, nullptr)) return FinishChange(true, kEventServerListError);
                op->step = 2;
            } else if (op->step == 1 && result == kResultAuthorisationRequired) {
                // The contact is shown although the server refused the item. The first edit is
                // closed, authorisation is asked for, and a new edit carries the item again; its
                // result arrives as step 3.
                raise(kEventContactAdded);
                w.SendEditEnd();
                w.SendAuthorisationRequest(c.id);
                w.SendEditStart();
                w.SendAddItem(session_.ContactItem(c, true));
                op->step = 3;
            } else if (op->step == 1) {
                FinishChange(true, kEventServerListError);
            } else if (op->step == 2) {
                w.SendEditEnd();
                w.SendClientSideAdd(c.id);
                w.pending().reset();
            } else if (op->step == 3 && result == kResultOk) {
                if (!members(&c, nullptr)) return FinishChange(true, kEventServerListError);
                op->step = 4;
            } else if (op->step == 3) {
                // Step 1 has already shown the contact, so a failure here has to take it back.
                raise(kEventContactRemoved);
                FinishChange(true, kEventListAuthRequestFailed);
            } else if (op->step == 4) {
                // As at step 3, a failure withdraws the contact shown at step 1.
                if (result != kResultOk) raise(kEventContactRemoved);
                FinishChange(true, result == kResultOk ? 0 : kEventListAddAuthFailed);
            }
            return;
        case SsiOperation::kRemoveContact:
            if (op->step == 1 && result == kResultOk) {
                // The contact leaves the list only once the server has accepted the removal; the
                // group's member list is then sent without it.
                raise(kEventContactRemoved);
                if (!members(nullptr, &c)) return FinishChange(true, kEventListRemoveMembersFailed);
                op->step = 2;
            } else if (op->step == 1) {
                FinishChange(true, kEventListRemoveFailed);
            } else if (op->step == 2) {
                FinishChange(true, result == kResultOk ? 0 : kEventListRemoveMembersFailed);
            }
            return;
        case SsiOperation::kRenameContact:
            // A rename has a single step and no edit end to send, hence the false below.
            if (op->step != 1) return;
            if (result == kResultOk) raise(kEventContactRenamed);
            FinishChange(false, result == kResultOk ? 0 : kEventListRenameFailed);
            return;
        case SsiOperation::kAddGroup:
            if (op->step == 1 && result == kResultOk) {
                // The edit is already ended here, together with the master group, so step 2
                // finishes with end_edit false.
                w.AddGroupOnce(c);
                op->step = 2;
                w.SendMasterGroup();
                w.SendEditEnd();
            } else if (op->step == 1) {
                // The group change stays pending: a later result may still finish it.
                session_.RaiseListError(kEventListAddGroupFailed);
            } else if (op->step == 2) {
                if (result == kResultOk) {
                    ContactRecord group = c;
                    group.code = kEventGroupAdded;
                    session_.Raise(group);
                }
                FinishChange(false, result == kResultOk ? 0 : kEventListAddGroupMembersFailed);
            }
            return;
    }
}

// Raises the contact named in the packet under the given event code. Bytes 10 and 11 hold the
// length of a block to skip, followed by a one-byte name length and the name: a skip of 6 puts the
// length at 18 and the name at 19. Missing fields read as 0 and a name running past the end reads
// as empty; either way nothing is raised and the result is false.
bool CAIMReader::ReadListContact(const ByteReader& body, int32_t code) {
    const uint16_t skip = body.U16Be(10).value_or(0);
    const size_t at = 12u + skip;
    const uint8_t length = body.U8(at).value_or(0);
    const std::string id = NormaliseScreenName(CopyBytes(body, at + 1, length).Sv());
    if (id.empty()) return false;
    ResetContact(contact_, code);
    contact_.id.Assign(id);
    session_.Raise(contact_);
    return true;
}

void CAIMReader::OnAuthorisationRequest(const ByteReader& body) {
    ReadListContact(body, kEventAuthorisationRequest);
}

void CAIMReader::OnAddedNotice(const ByteReader& body) {
    ReadListContact(body, kEventAuthorisationGranted);
}

}  // namespace quillo::oscar
