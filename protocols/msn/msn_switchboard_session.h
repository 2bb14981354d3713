// One chat's switchboard connection: it logs in with the referral's cookie (USR, then CAL for
// the partner) or answers an invitation (ANS), waits for the partner, sends the queued text and
// delivers the partner's text messages.
#pragma once

#include <cstdint>

#include "core/conversation/awaiting_receipts.h"
#include "core/model/account_record.h"
#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/session/connection_listener.h"
#include "protocols/msn/msn_text.h"
#include "protocols/msn/msn_wire.h"

namespace quillo::msn {

class MsnSession;
class MsnSwitchboardSession;

// How a switchboard ended.
enum class MsnSwitchboardEnd : int8_t {
    kClosed,         // BYE, OUT, a lost or broken connection
    kPartnerAbsent,  // the partner cannot be called (217): asking again would not help
    kGivenUp,        // the partner did not join in time
};

// What a switchboard tells the chat that owns it. Called from inside the switchboard's own
// calls: the owner must not destroy it there.
class MsnSwitchboardOwner {
  public:
    virtual ~MsnSwitchboardOwner() = default;
    // The partner is there: queued messages may go.
    virtual void OnSwitchboardJoined(MsnSwitchboardSession& switchboard) = 0;
    // The switchboard carries nothing more; it said so once.
    virtual void OnSwitchboardEnded(MsnSwitchboardSession& switchboard, MsnSwitchboardEnd how) = 0;
};

// Room for a switchboard session id: servers send 31 and 40 characters and more; one that does
// not fit is refused, since a cut id is refused by the server in turn.
inline constexpr int32_t kSessionIdCapacity = 64;

// Where a switchboard is and how to get in.
struct MsnSwitchboardReferral {
    StrBuf8<kServerHostCapacity> host;
    int32_t port = 0;
    StrBuf8<256> cookie;
    // Set for an invitation (RNG): the switchboard answers it instead of calling the partner.
    bool invitation = false;
    StrBuf8<kSessionIdCapacity> session_id;
    ContactRecord inviter;
};

class MsnSwitchboardSession final : public ConnectionListener {
  public:
    // peer_id: the partner called after the log-in (outgoing chats).
    MsnSwitchboardSession(MsnSession& session, MsnSwitchboardOwner& owner, StrView8 peer_id,
                          const MsnSwitchboardReferral& referral);
    // Says goodbye (BYE, OUT) unless closed already, then closes.
    ~MsnSwitchboardSession() override;

    void Connect();
    // Sends the message's text, split into as many MSG commands as it needs. A message with a
    // number (local_id) asks for acknowledgements: once every piece is acknowledged it is
    // reported delivered (201), a refused piece (NAK) reports it not delivered (202), and so
    // does the switchboard ending before every piece was acknowledged, or a piece that could not
    // be written.
    void SendText(const MessageRecord& message);
    // The user is typing to the partner.
    void SendTyping();
    // Closes a switchboard whose partner never joined; it ends as given up.
    void GiveUp();
    // The account's session is ending: every message still waiting for its acknowledgement is
    // reported not delivered with the reason now, while the user is there to see it. An
    // acknowledgement that still comes finds nothing; the connection is left to the session.
    void ReportAwaiting(StrView8 reason);

    bool IsEnded() const { return ended_; }
    bool IsJoined() const { return joined_; }
    bool IsClosed() const { return closed_; }
    bool IsInvitation() const { return invitation_; }
    StrView8 SessionId() const { return session_id_; }
    const ContactRecord& Partner() const { return partner_; }

    void OnByte(uint8_t byte) override;
    void OnClosed(int32_t reason) override;
    void OnConnected() override;

  private:
    int32_t Send(StrView8 word, bool with_id, StrView8 parameters);
    // mode: 'U' unacknowledged, 'A' acknowledged or refused. Returns the transaction id, or -1.
    int32_t SendMime(StrView8 mime, char mode = 'U');
    void OnAcknowledgement(bool delivered);
    void OnLine();
    void OnMessageLine();
    void OnPayload();
    // Closes the connection and ends the switchboard.
    void End(MsnSwitchboardEnd how = MsnSwitchboardEnd::kClosed);
    // Marks the switchboard ended (once): the messages still waiting for their acknowledgement
    // are reported not delivered, then the owner is told.
    void Finish(MsnSwitchboardEnd how);

    MsnSession& session_;
    MsnSwitchboardOwner& owner_;
    AccountRecord account_;
    StrBuf8<kServerHostCapacity> host_;
    MsnWire wire_;
    StrBuf8<100> peer_id_;
    StrBuf8<kSessionIdCapacity> session_id_;
    ContactRecord partner_;
    MessageRecord incoming_;
    AwaitingReceipts awaiting_;  // by transaction id, one entry a piece
    bool invitation_;
    bool sender_whole_ = false;  // the incoming message's sender id was kept whole
    bool closed_ = true;
    bool ended_ = false;
    bool joined_ = false;
    bool connection_started_ = false;
};

}  // namespace quillo::msn
