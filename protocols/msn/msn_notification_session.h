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
#include "protocols/msn/msn_contact_lists.h"
#include "protocols/msn/msn_network.h"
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

    // Connects to the address in the session's account.
    void Start();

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
    bool IsSignedInElsewhere() const { return signed_in_elsewhere_; }

    // ConnectionListener
    void OnByte(uint8_t byte) override;
    void OnClosed(int32_t reason) override;
    void OnConnected() override;

    // PassportListener
    void OnPassportTicket(StrView8 ticket) override;
    void OnPassportRefused() override;
    void OnPassportLost() override;

    // MsnListSink
    int32_t SendListCommand(StrView8 word, StrView8 parameters) override;
    void PostContact(ContactRecord& contact, int32_t code) override;
    void OnListCut(ListCutReport::Cut what) override;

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
    // The stream cannot be read on: the event naming why, then the connection counts as lost.
    void FailStream(StrView8 cause);
    void OnListError();
    // CHG for the account's status and UUX with its status text.
    void AnnounceStatus();

    MsnSession& session_;
    MsnDispatchConnection* dispatch_;
    MsnWire wire_;
    MsnContactLists lists_;
    std::unique_ptr<PassportSignIn> passport_;
    bool down_ = true;
    bool authenticated_ = false;
    bool connection_started_ = false;
    bool signed_in_elsewhere_ = false;
    int64_t contacts_announced_ = -1;
    int64_t contact_lines_ = 0;
};

}  // namespace quillo::msn
