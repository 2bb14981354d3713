// The account's conversations: one slot per partner with the messages not yet sent and the
// switchboard that carries them. A slot asks the notification server for a switchboard (XFR SB)
// and the reply is matched to it by its transaction id; an invitation (RNG) brings its own
// switchboard. So an invitation that arrives while an own request is outstanding never lands in
// the wrong conversation. No queued message is dropped unsaid: one that cannot go is reported
// not delivered with the reason.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/model/message_record.h"
#include "core/session/send_result.h"
#include "core/text/str.h"
#include "protocols/msn/msn_line_reader.h"
#include "protocols/msn/msn_switchboard_session.h"

namespace quillo::msn {

class MsnSession;

struct MsnChatSlot {
    StrBuf8<100> peer_id;
    std::deque<MessageRecord> queue;
    std::unique_ptr<MsnSwitchboardSession> switchboard;
    // The transaction id of the slot's outstanding XFR SB; -1 when none.
    int32_t request_id = -1;
    // A switchboard that ended, or a referral that could not be used, before the queue went out
    // is asked for once more; a partner joining renews that.
    bool reopened = false;
    // A keep-alive interval began while the queue waited and nothing has come since.
    bool waited = false;
};

class MsnChats final : public MsnSwitchboardOwner {
  public:
    // Every invitation opens a switchboard connection; a server cannot make the session hold
    // more conversations than this (further invitations are not answered).
    static constexpr int32_t kMaxSlots = 100;

    explicit MsnChats(MsnSession& session);
    // Every switchboard says goodbye.
    ~MsnChats() override;

    // The message joins its partner's conversation, which opens a switchboard when it has none;
    // its fate is told later by the switchboard's acknowledgement.
    SendResult SendMessage(const MessageRecord& message);
    void SendTyping(StrView8 peer_id);
    void OnReferral(const MsnLineReader& line);  // XFR ... SB
    // The notification server answered the request with this id with an error code.
    void OnRequestRefused(int64_t id, StrView8 code);
    // The session is ending (signed out, stopped or lost): every message still queued or
    // waiting for its acknowledgement is reported not delivered.
    void OnSignedOut();
    // A queue that waited a whole keep-alive interval for its switchboard, or for the partner to
    // join it, gives that switchboard up.
    void OnKeepAlive();
    void OnInvitation(const MsnLineReader& line);  // RNG
    // Conversations begun before the sign-in completed ask for their switchboards now.
    void OnSignedIn();
    // A redirect: the new connection counts its ids afresh, so requests are asked again there.
    void ForgetRequests();

    const std::vector<std::unique_ptr<MsnChatSlot>>& Slots() const { return slots_; }

    void OnSwitchboardJoined(MsnSwitchboardSession& switchboard) override;
    void OnSwitchboardEnded(MsnSwitchboardSession& switchboard, MsnSwitchboardEnd how) override;

  private:
    MsnChatSlot* FindSlot(StrView8 peer_id) const;
    MsnChatSlot* SlotOf(const MsnSwitchboardSession& switchboard) const;
    // The slot's switchboard did not come, or went before the queue was sent: asked for once
    // more when that may help, else every queued message is reported with the reason.
    void Rescue(MsnChatSlot& slot, StrView8 reason, bool ask_again);
    MsnChatSlot& NewSlot(StrView8 peer_id);
    void RequestSwitchboard(MsnChatSlot& slot);
    void Flush(MsnChatSlot& slot);
    void Attach(MsnChatSlot& slot, const MsnSwitchboardReferral& referral);
    void RemoveEndedSlots();
    // The switchboard's address and cookie; false (logged) when either cannot be used whole.
    bool ReadReferral(StrView8 address, StrView8 cookie, MsnSwitchboardReferral& referral);

    MsnSession& session_;
    std::vector<std::unique_ptr<MsnChatSlot>> slots_;
};

}  // namespace quillo::msn
