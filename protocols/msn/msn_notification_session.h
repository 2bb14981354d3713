// The notification-server dialogue of one MSN account: version and client negotiation, Passport
// authentication, the list download, presence and personal messages, the server's challenge,
// keep-alive and sign-off. Its progress is one phase (msn_notification_phase.h); every input
// passes the phase check in TakesNow before it is handled. Every command but the log-in ones
// waits for the authentication (the command gate); the contact lists (msn_contact_lists.h) and
// switchboard requests run on the same connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "core/model/contact_record.h"
#include "core/session/connection_listener.h"
#include "core/session/redirect_budget.h"
#include "protocols/msn/msn_contact_lists.h"
#include "protocols/msn/msn_network.h"
#include "protocols/msn/msn_notification_phase.h"
#include "protocols/msn/msn_text.h"
#include "protocols/msn/msn_wire.h"

namespace quillo::msn {

class MsnSession;
class MsnDispatchConnection;

class MsnNotificationSession final : public ConnectionListener,
                                     public MsnListSink,
                                     public PassportListener {
  public:
    // dispatch: the connection to close once this one is up (null when there is none).
    MsnNotificationSession(MsnSession& session, MsnDispatchConnection* dispatch);
    ~MsnNotificationSession() override;
    // Signs off in order ("OUT") on a signed-in connection.
    void SayGoodbye(std::chrono::steady_clock::time_point deadline);

    // Connects to the notification server at this address.
    void Start(StrView8 host, int32_t port);

    // Through the command gate: dropped while down, and before the authentication unless the
    // word is VER, CVR, USR or XFR. The transaction id used, or -1 when nothing was sent.
    int32_t Send(StrView8 word, StrView8 parameters, LineEnd end = LineEnd::kCrLf);
    // CHG with the word of the status.
    void SendStatus(int32_t status);
    // UUX with the text as the personal message.
    void SendPersonalMessage(StrView8 text);
    // PNG.
    void KeepAlive();

    MsnContactLists& Lists() { return lists_; }
    MsnNotificationPhase Phase() const { return phase_; }
    // The list download has begun (SYN answered) and the status is announced: chats may ask
    // for switchboards.
    bool IsSignedIn() const {
        return phase_ == MsnNotificationPhase::kListing || phase_ == MsnNotificationPhase::kReady;
    }
    bool IsSignedInElsewhere() const { return signed_in_elsewhere_; }

    // ConnectionListener
    void OnByte(uint8_t byte) override;
    void OnClosed(int32_t reason) override;
    void OnFault(const ConnectionFault& fault) override;
    void OnConnected() override;

    // PassportListener
    void OnPassportTicket(StrView8 ticket) override;
    void OnPassportRefused() override;
    void OnPassportLost(StrView8 cause, const ConnectionFault& fault) override;
    void OnPassportRedirectFailed(ImEvent event) override;

    // MsnListSink
    int32_t SendListCommand(StrView8 word, StrView8 parameters) override;
    void PostContact(ContactRecord& contact, ImEvent code) override;
    void OnListCut(ListCutReport::Cut what) override;
    bool TakeWhole(StrView8 value, EditStr8& field, StrView8 what) override;

  private:
    // The one place where input meets the phase: true when it is handled now. Input out of its
    // phase is dropped with a log line (once per kind and connection, so a server cannot flood
    // the log) or ends the login as a broken stream naming it.
    bool TakesNow(MsnNotificationInput input);
    bool PassesGate(StrView8 word) const;
    void OnLine();
    void OnPayload();
    void OnVersion();
    void OnClientVersion();
    void OnAuthentication();
    void OnRedirect();
    void OnListStart();
    void OnContactLine();
    void OnPresence(int32_t first);
    void OnSignedOff();
    void OnOwnStatus();
    void OnChallenge();
    // A payload command's line: its payload is read past by its length even when it is not
    // taken, so the stream stays in step. personal_message: a taken UBX, whose payload is read.
    void OnPayloadLine(bool personal_message);
    // The stream cannot be read on: the event naming why, then the connection counts as lost.
    void FailStream(StrView8 cause);
    void OnListReply();
    void OnErrorReply();
    void OnListError();
    // Every announced list line has come: the user's waiting commands may go.
    void OnListsSynchronised();
    // CHG for the account's status and UUX with its status text.
    void AnnounceStatus();
    // Ends the sign-in for good with the event (a redirect that cannot be followed).
    void FailSignIn(ImEvent event);

    MsnSession& session_;
    MsnDispatchConnection* dispatch_;
    StrBuf8<kServerHostCapacity> host_;
    int32_t port_ = 0;
    MsnWire wire_;
    MsnContactLists lists_;
    std::unique_ptr<PassportSignIn> passport_;
    RedirectBudget redirects_;
    MsnNotificationPhase phase_ = MsnNotificationPhase::kIdle;
    // Inputs already logged as out of place on this connection, one bit each.
    uint32_t misplaced_logged_ = 0;
    bool personal_message_taken_ = false;
    // The server's OUT named another sign-in of the account: its close is final.
    bool signed_in_elsewhere_ = false;
    int64_t contacts_announced_ = -1;
    int64_t contact_lines_ = 0;
};

}  // namespace quillo::msn
