// The session of the two XMPP services, Jabber (service 5) and Google Talk (service 6): one
// connection, the login, the roster, presence and chat messages. Everything it sends is built
// in one output buffer; everything it receives goes through the stream reader, whose events
// drive the login and reach the session manager.
//
// The connection: an account whose server field is empty or names its domain finds the server by
// the domain's DNS SRV records, then the domain itself (xmpp_server_plan.h); any other host is
// connected to as given. TLS checks the certificate against the domain for a server found that
// way, whichever host the records named, and against the host itself for one the user named.
//
// The login (xmpp_session_login.cpp):
//   - The stream header asks for version 1.0. A server whose header answers without a version is
//     an old one that announces no features: it gets the legacy jabber:iq:auth login at once.
//   - A server that announces features and offers STARTTLS gets it before anything else; the
//     stream starts again under TLS (Google Talk, and any account with the secure flag, is
//     encrypted from the start).
//   - On an encrypted stream whose features offer the legacy login, that login runs. Otherwise
//     SASL: SCRAM-SHA-1 when offered, PLAIN only on an encrypted stream; after the success the
//     stream starts again, the resource is bound and the session requested.
//   - A stream that cannot be encrypted (no STARTTLS, or an old server) is refused with a text
//     that says why (status 4, not retried), unless the account allows unencrypted connections.
//     Then the old behaviour holds: the password never goes in clear, only the legacy digest and
//     SCRAM are used, and a server that offers neither makes the login fail (status 3).
//   - A TLS upgrade that fails (an untrusted certificate, a refusal) ends the session with
//     status 4, not retried, and a text; the password has not been sent by then.
//   - Everything after the sign-in (event SignedIn, roster, the saved status) is the same for both.
// Until the sign-in, stanzas that only a signed-in stream can carry are neither sent nor taken:
// commands are dropped, and records from the server are ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/conversation/awaiting_receipts.h"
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
#include "protocols/xmpp/sasl_exchange.h"
#include "protocols/xmpp/stream_management.h"
#include "protocols/xmpp/xmpp_link.h"
#include "protocols/xmpp/xmpp_output.h"
#include "protocols/xmpp/xmpp_reader_listener.h"
#include "protocols/xmpp/xmpp_stream_reader.h"

namespace quillo::xmpp {

struct XmppSessionOptions {
    // The account's "allow unencrypted connection" setting.
    bool allow_unencrypted = false;
};

class XmppSession final : public ImSession, public ConnectionListener, private XmppReaderListener {
  public:
    static constexpr int32_t kChunkSize = 255;

    // Lower-cases the account's login (ASCII), so a later save stores it that way. The clock
    // stamps incoming messages.
    XmppSession(SessionHost& host, AccountRecord& account, XmppLinkFactory link_factory,
                platform::Clock& clock = platform::DefaultClock(), XmppSessionOptions options = {});
    ~XmppSession() override;

    // ImSession. Commands are sent once the session is signed in; before that they are dropped.
    void Connect() override;
    void SetStatusWithText(int32_t status, StrView8 text) override;
    void SetStatus(int32_t status) override;
    // Every message carries an id (XmppMessageId) and asks for a receipt; the receipt (201) or
    // an error answer (202) names the message by its local_id.
    SendResult SendMessage(const MessageRecord& message) override;
    // Standalone chat states; a state is not sent twice in a row to the same contact.
    void SendTyping(const ContactRecord& contact, int32_t state) override;
    void GetContactList(ContactArray& contacts, ContactRecord& self) override;
    void AnswerAuthorisation(const ContactRecord& contact) override;
    void RequestAuthorisation(const ContactRecord& contact) override;
    void AddContact(const ContactRecord& contact) override;
    void RemoveContact(const ContactRecord& contact) override;
    void RenameContact(const ContactRecord& contact) override;
    void KeepAlive() override;
    void SayGoodbye(std::chrono::steady_clock::time_point deadline) override;

    // ConnectionListener
    void OnClosed(int32_t reason) override;
    void OnFault(const ConnectionFault& fault) override { NoteFault(fault); }
    void OnConnected() override;
    int32_t OnChunk(StrView8 bytes) override;

    // Roster changes sent and not yet confirmed.
    int32_t PendingChanges() const { return pending_.Count(); }
    StrView8 UserPart() const;
    StrView8 Domain() const;
    bool IsSignedIn() const { return phase_ == LoginPhase::kSignedIn; }
    // Signed in, or resuming a lost stream: commands are taken (sent once resumed).
    bool Accepting() const { return IsSignedIn() || resuming_; }
    bool IsResuming() const { return resuming_; }
    const StreamManagement& Management() const { return sm_; }
    // The stream is under TLS (the account's secure connection, or STARTTLS).
    bool IsEncrypted() const { return encrypted_; }

  private:
    enum class LoginPhase : int8_t {
        kConnecting,      // until the server's stream header
        kFeatures,        // a version 1.0 stream: waiting for its features
        kTlsRequested,    // <starttls/> sent
        kTlsHandshake,    // the connection is switching to TLS
        kLegacyPreLogin,  // the pre-login query sent
        kLegacyLogin,     // the login request sent
        kSasl,            // the SASL exchange runs
        kRestarted,       // SASL succeeded: the new stream's features are awaited
        kBinding,         // the resource binding sent
        kSessionRequest,  // the session request sent
        kResuming,        // a lost stream's resumption asked for
        kSignedIn,
        kFailed,  // the login was stopped; nothing more is done
    };

    // XmppReaderListener
    void OnRecord(Record& record) override;
    void OnStreamHeader() override;
    void OnStreamFeatures(const XmppFeatures& features) override;
    void OnTlsProceed() override;
    void OnTlsFailure() override;
    void OnSaslChallenge(StrView8 data) override;
    void OnSaslSuccess(StrView8 data) override;
    void OnSaslFailure() override;
    void OnBindResult(bool bound) override;
    void OnSessionResult(bool established) override;
    void OnLoginFieldsOffered(uint32_t offered) override;
    void OnLoginAccepted() override;
    void OnLoginRefused() override;
    void OnRosterEnd() override;
    void OnRosterChangeConfirmed(StrView8 id) override;
    void OnReceiptRequested(StrView8 to, StrView8 id) override;
    void OnReceipt(StrView8 from, StrView8 id) override;
    void OnMessageError(StrView8 from, StrView8 id, StrView8 condition) override;
    void OnStanza(const XmppNode& stanza) override;
    void OnStanzaCounted() override;

    // Stream management (xmpp_session_resume.cpp): the acknowledgements, and the resumption of
    // a lost stream on a new connection, which resends exactly what the server did not confirm.
    // A resumption that fails reports every message that may not have arrived and leaves the
    // session to be replaced by a fresh sign-in (status 1).
    bool TakeStreamManagement(const XmppNode& element);
    void StartResume();
    void OnResumed(const XmppNode& resumed);
    void ResumeFailed();
    void ReportUnacknowledged();
    // Connects link_ to the account's server with a new reader; false when it cannot start.
    bool StartLink();

    // Whole stanzas once signed in (xmpp_session_stanzas.cpp).
    void AnswerIq(const XmppNode& iq);
    void TakeCarbon(const XmppNode& message);
    bool IsOwnBareAddress(StrView8 address) const;

    // The login steps.
    void OpenStream();
    void ChooseLogin(const XmppFeatures& features);
    void StartLegacyLogin();
    void StartSasl(uint32_t mechanism, ScramBinding binding);
    // The first channel-binding type the server allows and the TLS stream gives data for, with
    // the data; empty when none.
    StrView8 FindBinding(const XmppFeatures& features, EditStr8& data);
    void BindResource(const XmppFeatures& features);
    // Raises the sign-in event and asks for the roster.
    void CompleteSignIn();
    // Stops the login with a disconnection status; a non-empty text is shown to the user first.
    void FailLogin(int32_t status, StrView8 text = {});

    // "add" or "rnm": the item with its name and group.
    void SendRosterChange(StrView8 verb, const ContactRecord& contact);
    // The next roster change id, and a pending copy of the contact that carries it as ref.
    StrView8 RecordPending(StrView8 verb, const ContactRecord& contact);
    // Sends the output and empties it; an output that could not be built whole is dropped.
    void Flush();
    // Flush for a stanza of the signed-in stream: stream management keeps it until the server
    // confirms it (message_to names a chat message's recipient, local_id its number). True
    // when the stanza left, or waits for the resumption of a resumable stream; false when it is
    // gone with the connection.
    bool SendStanza(StrView8 message_to = {}, uint32_t local_id = 0);
    // Flush for a text that carries a credential: the buffer is overwritten afterwards.
    void FlushCredential();
    // A reader for a new stream document.
    void MakeReader();

    // Stops the login when the stream is not encrypted and the account does not allow that.
    bool RefuseUnencrypted();

    XmppLinkFactory link_factory_;
    platform::Clock& clock_;
    bool stream_broken_ = false;  // the server's stream could not be read on
    XmppSessionOptions options_;
    PtrArray<ContactRecord> pending_;
    AwaitingReceipts awaiting_;
    // The chat state last sent to each contact the user typed to (few at a time).
    std::vector<std::pair<std::string, int32_t>> sent_states_;
    int32_t request_counter_ = 0;
    XmppOutput out_;
    LoginPhase phase_ = LoginPhase::kConnecting;
    bool encrypted_ = false;
    bool session_offered_ = false;  // the restarted stream's features offered a session
    bool bound_ = false;            // the resource was bound (a current server's stream)
    bool sm_offered_ = false;       // the bound stream offered stream management
    bool resuming_ = false;
    bool keepalive_ack_pending_ = false;  // the last keep-alive's <r/> is not answered yet
    int32_t resume_keepalives_ = 0;       // keep-alives since the resumption began
    StreamManagement sm_;
    std::unique_ptr<SaslExchange> sasl_;
    std::unique_ptr<XmppStreamReader> reader_;
    // Connections replaced by a resumption; messages for them may still be queued.
    std::vector<std::unique_ptr<XmppLink>> retired_links_;
    // Last, so that it is closed first when the session goes.
    std::unique_ptr<XmppLink> link_;
};

}  // namespace quillo::xmpp
