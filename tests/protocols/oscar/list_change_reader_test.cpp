// The list-change reader on its own: from the change in flight and the server's result to the
// steps the session is to carry out. It has no writer and no connection to send through, so all
// it can do is say what is to be sent.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/session/event_codes.h"
#include "oscar_test_support.h"
#include "protocols/oscar/list_change_reader.h"
#include "protocols/oscar/status_values.h"

namespace quillo::oscar::test {
namespace {

using K = ListStep::Kind;
using P = ListChangePhase;
using Verdict = ListChangeReply::Verdict;

// Drives the reader with one result at a time and compares the whole reply. A row's kind and phase
// go through Change to make the change in flight, Read packs the row's result into a message body,
// and the reply must then match the row's steps and next. Steps are compared as a vector, so their
// order counts as much as their content. The two plain tests after the table cover the contact
// record in the reply and the results that must not move a change on.
struct ChangeCase {
    const char* name;
    SsiOperation::Kind kind;
    P phase;
    uint16_t result;
    std::vector<ListStep> steps;
    // Empty when the result finishes the change. That differs from naming the same phase again, as
    // AddGroupRefused does, where the change stays in flight.
    std::optional<P> next;
};

constexpr uint16_t kOk = 0;
// Sends an add down its second route instead of failing it: in phase kItemSent the reply goes on
// to kWaitingItemSent, where kRefused would end the change.
constexpr uint16_t kAuthorisationRequired = 0x000E;
constexpr uint16_t kRefused = 0x000A;

// Every change carries kAddItemRequestId, removals, renames and groups included, because Read
// answers with that same id by default and the reader matches a result to its change by id. The
// contact id has capitals and a space so that a test can tell a kept id from a normalised one.
SsiOperation Change(SsiOperation::Kind kind, P phase, int32_t service = kIcq) {
    ContactRecord record(service);
    record.id.Assign("Jo Smith");
    record.name.Assign("Jo");
    record.ref.Assign("5");
    record.item_id.Assign("17");
    return SsiOperation{kind, phase, record, kAddItemRequestId};
}

// Takes the change by pointer because the reader accepts null for "nothing in flight". The service
// is passed separately from the one inside the record, so a test for another service must give it
// to both Change and Read.
ListChangeReply Read(const SsiOperation* pending, uint16_t result, int32_t service = kIcq,
                     uint32_t request_id = kAddItemRequestId) {
    const std::string body = SnacBody(0x13, 0x0E, U16(result), request_id);
    return ReadListChangeResult(pending, ByteReader(body), service);
}

// Holds no state: each row runs as a test of its own, so a failing row does not hide the others.
class ListChangeSteps : public ::testing::TestWithParam<ChangeCase> {};

// The rows chain, one row's next being the phase of a later one. An add that is taken goes
// kItemSent, kMembersSent, end; one that needs authorisation goes kItemSent, kWaitingItemSent,
// kWaitingMembersSent, end, closing the first edit and opening a second around the request.
// Refusals on the waiting route report ContactRemoved first, since ContactAdded was already
// reported. A group's edit ends together with the master group step, so the two MasterGroup rows
// hold no kEditEnd, and GroupAdded comes only with the second result. The last argument names each
// test after its row, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListChangeSteps,
    ::testing::Values(ChangeCase{"AddTaken",
                                 SsiOperation::kAddContact,
                                 P::kItemSent,
                                 kOk,
                                 {{K::kReportContact, ImEvent::ContactAdded},
                                  {K::kMembersAdding, ImEvent::ServerListError}},
                                 P::kMembersSent},
                      ChangeCase{"AddNeedsAuthorisation",
                                 SsiOperation::kAddContact,
                                 P::kItemSent,
                                 kAuthorisationRequired,
                                 {{K::kReportContact, ImEvent::ContactAdded},
                                  {K::kEditEnd},
                                  {K::kAuthorisationRequest},
                                  {K::kEditStart},
                                  {K::kAddWaitingItem}},
                                 P::kWaitingItemSent},
                      ChangeCase{"AddRefused",
                                 SsiOperation::kAddContact,
                                 P::kItemSent,
                                 kRefused,
                                 {{K::kEditEnd}, {K::kReportError, ImEvent::ServerListError}},
                                 std::nullopt},
                      ChangeCase{"AddMembersTaken",
                                 SsiOperation::kAddContact,
                                 P::kMembersSent,
                                 kOk,
                                 {{K::kEditEnd}, {K::kClientSideAdd}},
                                 std::nullopt},
                      // The group does not list the contact: the add failed.
                      ChangeCase{"AddMembersRefused",
                                 SsiOperation::kAddContact,
                                 P::kMembersSent,
                                 kRefused,
                                 {{K::kEditEnd}, {K::kReportError, ImEvent::ServerListError}},
                                 std::nullopt},
                      ChangeCase{"AddWaitingItemTaken",
                                 SsiOperation::kAddContact,
                                 P::kWaitingItemSent,
                                 kOk,
                                 {{K::kMembersAdding, ImEvent::ServerListError}},
                                 P::kWaitingMembersSent},
                      ChangeCase{"AddWaitingItemRefused",
                                 SsiOperation::kAddContact,
                                 P::kWaitingItemSent,
                                 kRefused,
                                 {{K::kReportContact, ImEvent::ContactRemoved},
                                  {K::kEditEnd},
                                  {K::kReportError, ImEvent::ListAuthRequestFailed}},
                                 std::nullopt},
                      ChangeCase{"AddWaitingMembersTaken",
                                 SsiOperation::kAddContact,
                                 P::kWaitingMembersSent,
                                 kOk,
                                 {{K::kEditEnd}},
                                 std::nullopt},
                      ChangeCase{"AddWaitingMembersRefused",
                                 SsiOperation::kAddContact,
                                 P::kWaitingMembersSent,
                                 kRefused,
                                 {{K::kReportContact, ImEvent::ContactRemoved},
                                  {K::kEditEnd},
                                  {K::kReportError, ImEvent::ListAddAuthFailed}},
                                 std::nullopt},
                      ChangeCase{"RemoveTaken",
                                 SsiOperation::kRemoveContact,
                                 P::kItemSent,
                                 kOk,
                                 {{K::kReportContact, ImEvent::ContactRemoved},
                                  {K::kMembersRemoving, ImEvent::ListRemoveMembersFailed}},
                                 P::kMembersSent},
                      ChangeCase{"RemoveRefused",
                                 SsiOperation::kRemoveContact,
                                 P::kItemSent,
                                 kRefused,
                                 {{K::kEditEnd}, {K::kReportError, ImEvent::ListRemoveFailed}},
                                 std::nullopt},
                      ChangeCase{
                          "RemoveMembersRefused",
                          SsiOperation::kRemoveContact,
                          P::kMembersSent,
                          kRefused,
                          {{K::kEditEnd}, {K::kReportError, ImEvent::ListRemoveMembersFailed}},
                          std::nullopt},
                      ChangeCase{"RenameTaken",
                                 SsiOperation::kRenameContact,
                                 P::kItemSent,
                                 kOk,
                                 {{K::kReportContact, ImEvent::ContactRenamed}},
                                 std::nullopt},
                      ChangeCase{"RenameRefused",
                                 SsiOperation::kRenameContact,
                                 P::kItemSent,
                                 kRefused,
                                 {{K::kReportError, ImEvent::ListRenameFailed}},
                                 std::nullopt},
                      ChangeCase{"AddGroupTaken",
                                 SsiOperation::kAddGroup,
                                 P::kItemSent,
                                 kOk,
                                 {{K::kKeepGroup}, {K::kMasterGroup}, {K::kEditEnd}},
                                 P::kMasterGroupSent},
                      // The edit ends, but a later result may still finish the group: the change
                      // stays where it was.
                      ChangeCase{"AddGroupRefused",
                                 SsiOperation::kAddGroup,
                                 P::kItemSent,
                                 kRefused,
                                 {{K::kEditEnd}, {K::kReportError, ImEvent::ListAddGroupFailed}},
                                 P::kItemSent},
                      ChangeCase{"MasterGroupTaken",
                                 SsiOperation::kAddGroup,
                                 P::kMasterGroupSent,
                                 kOk,
                                 {{K::kReportGroup, ImEvent::GroupAdded}},
                                 std::nullopt},
                      ChangeCase{"MasterGroupRefused",
                                 SsiOperation::kAddGroup,
                                 P::kMasterGroupSent,
                                 kRefused,
                                 {{K::kReportError, ImEvent::ListAddGroupMembersFailed}},
                                 std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST_P(ListChangeSteps, SaysWhatToSendAndWhereTheChangeStands) {
    const ChangeCase& c = GetParam();
    const SsiOperation pending = Change(c.kind, c.phase);
    const ListChangeReply reply = Read(&pending, c.result);
    // Refused rows expect kTaken too: the verdict says that the result belonged to the change in
    // flight, not that the server agreed. Success or refusal shows in the result and the steps.
    EXPECT_EQ(reply.verdict, Verdict::kTaken);
    EXPECT_EQ(reply.result, c.result);
    EXPECT_EQ(reply.steps, c.steps);
    EXPECT_EQ(reply.next, c.next);
    // The change it was given is left as it was: the session keeps what the reply says.
    EXPECT_EQ(pending.phase, c.phase);
    EXPECT_EQ(pending.record.id.Sv(), "Jo Smith");
}

// The reply's record is a description worked out from the change and the result together: the item
// kind and type are filled in by the reader, as Change never sets them.
TEST(ListChangeReader, AnAddedContactIsDescribedAsTheListWouldDescribeIt) {
    const SsiOperation icq = Change(SsiOperation::kAddContact, P::kItemSent);
    // One change is read twice with different results, so the authorised mark can only come from
    // the result: 0x000E gives 0 here, and kOk gives 1 below.
    ListChangeReply reply = Read(&icq, kAuthorisationRequired);
    EXPECT_EQ(reply.record.authorised, 0);
    EXPECT_EQ(reply.record.item_kind, kItemKindContact);
    EXPECT_EQ(reply.record.item_type, kItemContact);
    EXPECT_EQ(reply.record.id.Sv(), "Jo Smith");
    reply = Read(&icq, kOk);
    EXPECT_EQ(reply.record.authorised, 1);
    // AOL screen names are kept as the list compares them.
    const SsiOperation aol = Change(SsiOperation::kAddContact, P::kItemSent, kAol);
    // "Jo Smith" becomes "josmith", lower case with the space dropped, while the same id under ICQ
    // came back unchanged above.
    EXPECT_EQ(Read(&aol, kOk, kAol).record.id.Sv(), "josmith");
}

// Covers the results that must leave the session's change alone: no change in flight, a body too
// short to hold a result, an answer to some other request, and a phase that this kind of change
// does not pass through.
TEST(ListChangeReader, ResultsThatMoveNoChangeOnSayWhyAndAskForNothing) {
    struct Case {
        const char* name;
        std::optional<SsiOperation> pending;
        std::string body;
        Verdict verdict;
    };
    // Carries the request id that Change gives, so the rows using it with a pending change get
    // past the id check and are turned down for their kind and phase alone.
    const std::string ok = SnacBody(0x13, 0x0E, U16(kOk), kAddItemRequestId);
    // The privacy rows have a contact change in flight and a good result, yet must not be taken
    // for that change's answer; only the request id tells them apart. The kUnexpected rows pair a
    // kind with a phase from another kind's route: a rename ends after kItemSent, the waiting
    // phases belong to adding a contact, and kMasterGroupSent belongs to adding a group.
    const Case cases[] = {
        {"nothing pending", std::nullopt, ok, Verdict::kNothingPending},
        {"no room for a result", Change(SsiOperation::kAddContact, P::kItemSent), "\x01",
         Verdict::kUnreadable},
        {"a header without its result", Change(SsiOperation::kAddContact, P::kItemSent),
         SnacBody(0x13, 0x0E, {}, kAddItemRequestId), Verdict::kUnreadable},
        {"privacy update's result", Change(SsiOperation::kAddContact, P::kItemSent),
         SnacBody(0x13, 0x0E, U16(kOk), kPrivacyRequestId), Verdict::kPrivacyResult},
        {"privacy restore's result", Change(SsiOperation::kRemoveContact, P::kMembersSent),
         SnacBody(0x13, 0x0E, U16(kOk), kPrivacyRestoreRequestId), Verdict::kPrivacyResult},
        {"another request's result", Change(SsiOperation::kAddContact, P::kItemSent),
         SnacBody(0x13, 0x0E, U16(kOk), kMembersRequestId), Verdict::kOtherRequest},
        {"a result with no request id", Change(SsiOperation::kAddContact, P::kItemSent),
         SnacBody(0x13, 0x0E, U16(kOk)), Verdict::kOtherRequest},
        {"rename past its only step", Change(SsiOperation::kRenameContact, P::kMembersSent), ok,
         Verdict::kUnexpected},
        {"remove with a waiting mark", Change(SsiOperation::kRemoveContact, P::kWaitingItemSent),
         ok, Verdict::kUnexpected},
        {"group with members of a contact", Change(SsiOperation::kAddGroup, P::kWaitingMembersSent),
         ok, Verdict::kUnexpected},
        {"contact with a master group", Change(SsiOperation::kAddContact, P::kMasterGroupSent), ok,
         Verdict::kUnexpected},
    };
    for (const Case& c : cases) {
        // An empty optional becomes a null pointer; otherwise the pointer refers to the change
        // inside the table, which outlives the call.
        const ListChangeReply reply =
            ReadListChangeResult(c.pending ? &*c.pending : nullptr, ByteReader(c.body), kIcq);
        // Expectations rather than assertions, so one wrong row does not stop the rest; the name
        // tells which row failed.
        EXPECT_EQ(reply.verdict, c.verdict) << c.name;
        EXPECT_TRUE(reply.steps.empty()) << c.name;
        // A finished change also has an empty next, so only the verdict separates "the change is
        // over" from "this result was not for it".
        EXPECT_FALSE(reply.next.has_value()) << c.name;
    }
}

}  // namespace
}  // namespace quillo::oscar::test
