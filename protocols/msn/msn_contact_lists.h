// The account's server-side lists on the notification connection: FL (the user's contacts), AL
// (allowed), BL (blocked), RL (who has the user on their list), the groups and the contact GUIDs
// by which FL entries are addressed. Filled by the list download after sign-in and by the
// server's replies; changed through the list commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/contact_array.h"
#include "core/model/contact_record.h"
#include "core/session/list_bounds.h"
#include "core/text/str.h"
#include "protocols/msn/msn_line_reader.h"

namespace quillo::msn {

enum class MsnList : int32_t { kForward, kAllow, kBlock, kReverse };

// What the lists need from the notification session.
class MsnListSink {
  public:
    virtual ~MsnListSink() = default;
    // Sends a command with a transaction id through the command gate; the id used, or -1 when
    // the command was not sent.
    virtual int32_t SendListCommand(StrView8 word, StrView8 parameters) = 0;
    // Posts an event with a contact record of the service.
    virtual void PostContact(ContactRecord& contact, ImEvent code) = 0;
    // The server listed more than a list keeps; the excess is dropped.
    virtual void OnListCut(ListCutReport::Cut what) { (void)what; }
    // Copies a wire value that is kept and sent back into field; false (logged) when it does not
    // fit, so that no cut id is ever used.
    virtual bool TakeWhole(StrView8 value, EditStr8& field, StrView8 what) = 0;
};

// Room for a contact's GUID: 36 characters as servers send them, with room to spare.
inline constexpr int32_t kGuidCapacity = 64;

struct MsnGuidEntry {
    StrBuf8<80> id;
    StrBuf8<kGuidCapacity> guid;
};

class MsnContactLists {
  public:
    static constexpr int32_t kParameterCapacity = 200;
    static constexpr int32_t kGroupNameCapacity = 100;  // encoded, for ADG
    // A server cannot grow the lists without end: entries for a full list (and GUIDs beyond this
    // many) are neither kept nor reported, nor are groups beyond kMaxGroups.
    static constexpr int32_t kMaxEntries = kMaxContactsPerService;
    static constexpr int32_t kMaxGroups = kMaxGroupsPerService;

    explicit MsnContactLists(MsnListSink& sink);

    // The user's commands (ImSession).
    void AddContact(const ContactRecord& contact);      // FL, then AL unless blocked
    void RemoveContact(const ContactRecord& contact);   // FL
    void RenameContact(const ContactRecord& contact);   // SBP
    void AddGroup(const ContactRecord& group);          // ADG
    void BlockContact(const ContactRecord& contact);    // AL out, BL in
    void UnblockContact(const ContactRecord& contact);  // BL out, AL in
    // code 13 allows (AL), 14 blocks (BL); other codes do nothing.
    void AnswerAuthorisation(const ContactRecord& contact);

    // Single list commands.
    void Add(MsnList list, const ContactRecord& contact);
    void Remove(MsnList list, const ContactRecord& contact);

    // Lines of the download and replies; reader holds the tokens of the line.
    void OnGroupLine(const MsnLineReader& line);    // LSG
    void OnContactLine(const MsnLineReader& line);  // LST
    void OnAddReply(const MsnLineReader& line);     // ADC
    void OnRemoveReply(const MsnLineReader& line);  // REM
    void OnGroupAdded(const MsnLineReader& line);   // ADG
    void OnRenamed(const MsnLineReader& line);      // SBP

    // Whether a server error for this transaction id refers to the last FL add; the record of
    // that add is then in pending.
    bool IsPendingAdd(int64_t transaction_id) const;
    ContactRecord& PendingAdd() { return pending_add_; }

    // A redirect: the lists and groups go, the GUIDs stay.
    void ClearLists();

    bool Contains(MsnList list, StrView8 id) const;
    const std::vector<ContactRecord>& Entries(MsnList list) const { return lists_[Index(list)]; }
    const std::vector<ContactRecord>& Groups() const { return groups_; }
    void CopyGroups(ContactArray& out) const;
    // The GUID of a contact id (letter case ignored); empty when none.
    StrView8 GuidOf(StrView8 id) const;

  private:
    static size_t Index(MsnList list) { return static_cast<size_t>(list); }
    static StrView8 ListName(MsnList list);
    static bool ListFromName(StrView8 name, MsnList& list);

    std::vector<ContactRecord>& ListOf(MsnList list) { return lists_[Index(list)]; }
    bool IsFull(MsnList list) const {
        return lists_[Index(list)].size() >= static_cast<size_t>(kMaxEntries);
    }
    void KeepGuid(StrView8 id, StrView8 guid);
    // False when the groups are full.
    bool KeepGroup(const ContactRecord& group);
    const ContactRecord* FindGroup(StrView8 group_id) const;
    const ContactRecord* FindGroupByName(StrView8 name) const;
    const MsnGuidEntry* FindGuid(StrView8 guid) const;
    void AppendOnce(MsnList list, const ContactRecord& contact);
    void Erase(MsnList list, StrView8 id);
    // Sets the record's group id and the name of that group (the id itself for an unknown one);
    // an id too long to keep whole leaves the record without a group.
    void FileUnder(ContactRecord& contact, StrView8 group_id) const;
    // A new record for a contact id from the wire; false when the id does not fit whole.
    bool ContactFromWire(StrView8 id, ContactRecord& contact) const;

    MsnListSink& sink_;
    std::vector<ContactRecord> lists_[4];
    std::vector<ContactRecord> groups_;
    std::vector<MsnGuidEntry> guids_;
    StrBuf8<kGuidCapacity> last_guid_;
    ContactRecord pending_add_;
    int64_t pending_add_id_ = -1;
};

}  // namespace quillo::msn
