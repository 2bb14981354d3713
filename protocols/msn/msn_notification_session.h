// The notification-server dialogue of one MSN account: version and client negotiation, Passport
// authentication, the list download, presence and personal messages, the server's challenge,
// keep-alive and sign-off. Every command but the log-in ones waits for the authentication (the
// command gate); the contact lists (msn_contact_lists.h) and switchboard requests run on the
// same connection.
#pragma once

#include <cstdint>
#include <memory>

#include "core/model/contact_record.h"
#include "core/session/connection_listener.h"
#include "core/session/redirect_budget.h"
#include "protocols/msn/msn_contact_lists.h"
#include "protocols/msn/msn_network.h"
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
    bool IsDown() const { return down_; }
    bool IsAuthenticated() const { return authenticated_; }
    // The list download has begun (SYN answered) and the status is announced: chats may ask
    // for switchboards.
    bool IsSignedIn() const { return signed_in_ && !down_; }
    bool IsSignedInElsewhere() const { return signed_in_elsewhere_; }

    // ConnectionListener
    void OnByte(uint8_t byte) override;
    void OnClosed(int32_t reason) override;
    void OnConnected() override;

    // PassportListener
    void OnPassportTicket(StrView8 ticket) override;
    void OnPassportRefused() override;
    void OnPassportLost(StrView8 cause) override;
    void OnPassportRedirectFailed(int32_t event) override;

    // MsnListSink
    int32_t SendListCommand(StrView8 word, StrView8 parameters) override;
    void PostContact(ContactRecord& contact, int32_t code) override;
    bool TakeWhole(StrView8 value, EditStr8& field, StrView8 what) override;

  private:
    bool PassesGate(StrView8 word) const;
    void OnLine();
    void OnPayload();
    void OnVersion();
    void OnClientVersion();
    void OnAuthentication();
    void OnTransfer();
    void OnRedirect();
    void OnListStart();
    void OnContactLine();
    void OnPresence(int32_t first);
    void OnSignedOff();
    void OnOwnStatus();
    void OnChallenge();
    void OnPersonalMessageLine();
    void OnListError();
    // CHG for the account's status and UUX with its status text.
    void AnnounceStatus();
    // Ends the sign-in for good with the event (a redirect that cannot be followed).
    void FailSignIn(int32_t event);

    MsnSession& session_;
    MsnDispatchConnection* dispatch_;
    StrBuf8<kServerHostCapacity> host_;
    int32_t port_ = 0;
    MsnWire wire_;
    MsnContactLists lists_;
    std::unique_ptr<PassportSignIn> passport_;
    RedirectBudget redirects_;
    bool down_ = true;
    bool authenticated_ = false;
    bool signed_in_ = false;
    bool connection_started_ = false;
    bool signed_in_elsewhere_ = false;
    int64_t contacts_announced_ = -1;
    int64_t contact_lines_ = 0;
};

}  // namespace quillo::msn
