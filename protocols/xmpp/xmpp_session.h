// The session of the two XMPP services, Jabber (service 5) and Google Talk (service 6): one
// connection, the pre-SASL login of "jabber:iq:auth", the roster, presence and chat messages.
// Everything it sends is built in one output buffer; everything it receives goes through the
// stream reader, whose events drive the login and reach the session manager.
#pragma once

#include <cstdint>
#include <memory>

#include "core/model/account_record.h"
#include "core/model/contact_array.h"
#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/ptr_array.h"
#include "core/session/connection_listener.h"
#include "core/session/im_session.h"
#include "core/session/session_host.h"
#include "core/text/str.h"
#include "platform/clock.h"
#include "protocols/xmpp/xmpp_link.h"
#include "protocols/xmpp/xmpp_output.h"
#include "protocols/xmpp/xmpp_reader_listener.h"
#include "protocols/xmpp/xmpp_stream_reader.h"

namespace quillo::xmpp {

class XmppSession final : public ImSession, public ConnectionListener, private XmppReaderListener {
  public:
    static constexpr int32_t kChunkSize = 255;

    // Lower-cases the account's login (ASCII), so a later save stores it that way. The clock
    // stamps incoming messages.
    XmppSession(SessionHost& host, AccountRecord& account, XmppLinkFactory link_factory,
                platform::Clock& clock = platform::DefaultClock());
    ~XmppSession() override;

    // ImSession. Commands are handed to the connection whether or not it is signed in.
    void Connect() override;
    void SetStatusWithText(int32_t status, StrView8 text) override;
    void SetStatus(int32_t status) override;
    void SendMessage(const MessageRecord& message) override;
    void GetContactList(ContactArray& contacts, ContactRecord& self) override;
    void AnswerAuthorisation(const ContactRecord& contact) override;
    void RequestAuthorisation(const ContactRecord& contact) override;
    void AddContact(const ContactRecord& contact) override;
    void RemoveContact(const ContactRecord& contact) override;
    void RenameContact(const ContactRecord& contact) override;
    void KeepAlive() override;

    // ConnectionListener
    void OnClosed(int32_t reason) override;
    void OnConnected() override;
    int32_t OnChunk(StrView8 bytes) override;

    // Roster changes sent and not yet confirmed.
    int32_t PendingChanges() const { return pending_.Count(); }
    StrView8 UserPart() const;
    StrView8 Domain() const;

  private:
    // XmppReaderListener
    void OnRecord(Record& record) override;
    void OnStreamHeader() override;
    void OnLoginFieldsOffered(uint32_t offered) override;
    void OnLoginAccepted() override;
    void OnLoginRefused() override;
    void OnRosterEnd() override;
    void OnRosterChangeConfirmed(StrView8 id) override;

    // "add" or "rnm": the item with its name and group.
    void SendRosterChange(StrView8 verb, const ContactRecord& contact);
    // The next roster change id, and a pending copy of the contact that carries it as ref.
    StrView8 RecordPending(StrView8 verb, const ContactRecord& contact);
    // Sends the output and empties it; an output that could not be built whole is dropped.
    void Flush();

    XmppLinkFactory link_factory_;
    platform::Clock& clock_;
    PtrArray<ContactRecord> pending_;
    int32_t request_counter_ = 0;
    XmppOutput out_;
    std::unique_ptr<XmppStreamReader> reader_;
    // Last, so that it is closed first when the session goes.
    std::unique_ptr<XmppLink> link_;
};

}  // namespace quillo::xmpp
