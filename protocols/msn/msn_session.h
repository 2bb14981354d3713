// The MSN service's protocol session: one account signed in through a dispatch connection and a
// notification connection, with one switchboard connection per conversation.
#pragma once

#include <cstdint>
#include <memory>

#include "core/model/account_record.h"
#include "core/model/contact_array.h"
#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/model/protocol_id.h"
#include "core/model/record.h"
#include "core/session/im_session.h"
#include "core/session/list_bounds.h"
#include "core/session/session_host.h"
#include "protocols/msn/msn_line_reader.h"
#include "protocols/msn/msn_network.h"

namespace quillo::msn {

class MsnChats;
class MsnDispatchConnection;
class MsnNotificationSession;

class MsnSession final : public ImSession {
  public:
    // The session works on its own copy of the account, with the login cut to 80 bytes and
    // lower-cased; the servers that referrals name are kept by the connections themselves.
    MsnSession(SessionHost& host, AccountRecord& account, std::unique_ptr<MsnNetwork> network);
    // Closes every connection; nothing is sent on the notification connection.
    ~MsnSession() override;

    // ImSession
    void Connect() override;
    void SetStatusWithText(int32_t status, StrView8 text) override;
    void SetStatus(int32_t status) override;
    SendResult SendMessage(const MessageRecord& message) override;
    // MSN knows only "typing": it goes on the partner's open switchboard, pauses go unsaid.
    void SendTyping(const ContactRecord& contact, int32_t state) override;
    void GetContactList(ContactArray& contacts, ContactRecord& self) override;
    void AnswerAuthorisation(const ContactRecord& contact) override;
    void AddContact(const ContactRecord& contact) override;
    void RemoveContact(const ContactRecord& contact) override;
    void RenameContact(const ContactRecord& contact) override;
    void AddGroup(const ContactRecord& group) override;
    void BlockContact(const ContactRecord& contact) override;
    void UnblockContact(const ContactRecord& contact) override;
    // PNG; a chat that waited a whole interval for its switchboard gives it up (MsnChats).
    void KeepAlive() override;
    void SayGoodbye(std::chrono::steady_clock::time_point deadline) override;

    // Wraps the text in a message to the contact and sends it.
    void SendText(const ContactRecord& contact, StrView8 text);

    // For the session's connections.
    AccountRecord& Account() { return account_; }
    MsnNetwork& Network() { return *network_; }
    MsnNotificationSession& Notification() { return *notification_; }
    MsnChats& Chats() { return *chats_; }
    // Sets protocol and code and hands the record to the session manager.
    void Post(Record& record, ImEvent code);
    // A connection of the session got bytes that break the protocol: the event naming it.
    void ReportMalformedStream(StrView8 cause);
    // The server listed more than a list keeps (reported once per session).
    void ReportListCut(ListCutReport::Cut what) { list_cut_.Report(host(), kMsn, what); }
    // The first status reported sticks and tells the session manager. Messages still waiting
    // for a switchboard or its acknowledgement are reported not delivered: the session ends.
    void ReportDisconnection(int32_t status);
    // Posts the event for the service and ends the session without reconnecting.
    void FailSignIn(ImEvent event);
    // A log line of the service.
    void Log(StrView8 text);
    // Copies a wire value that is kept and sent back later into field; one that does not fit
    // is refused with a log line naming what it was (false), never kept cut.
    bool TakeWhole(StrView8 value, EditStr8& field, StrView8 what);
    // The lists are synchronised: the user's waiting commands can go.
    void ReportListsSynchronised() { ReportReadyToSend(); }
    // Notification replies that concern chats: XFR SB and RNG.
    void OnSwitchboardReferral(const MsnLineReader& line);
    void OnInvitation(const MsnLineReader& line);
    // An error reply on the notification connection (its transaction id may be a chat's XFR).
    void OnCommandRefused(const MsnLineReader& line);
    // The sign-in is complete: chats asked for earlier may request their switchboards.
    void OnSignedIn();
    // The notification connection is handed on: switchboard requests are asked again there.
    void OnRedirected();

  private:
    AccountRecord account_;
    ListCutReport list_cut_;
    std::unique_ptr<MsnNetwork> network_;
    std::unique_ptr<MsnDispatchConnection> dispatch_;
    std::unique_ptr<MsnNotificationSession> notification_;
    // Last, so that the switchboards go (and say goodbye) before the other connections.
    std::unique_ptr<MsnChats> chats_;
};

}  // namespace quillo::msn
