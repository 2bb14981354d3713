// One signed-in ICQ or AOL account: the two-stage sign-on (authorisation server, then the main
// server it names), keep-alive, the AOL relogin with a shortened password, and the commands of
// the session contract. Received bytes go to the reader, everything sent goes through the writer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/conversation/awaiting_receipts.h"
#include "core/session/im_session.h"
#include "core/session/list_bounds.h"
#include "core/session/settings_access.h"
#include "platform/main_loop.h"
#include "protocols/oscar/caim_reader.h"
#include "protocols/oscar/caim_writer.h"
#include "protocols/oscar/oscar_link.h"
#include "protocols/oscar/ssi_operation.h"

namespace quillo::oscar {

struct ListStep;

class OscarSession final : public ImSession {
  public:
    // The settings key of the sign-on deadline in seconds, and its default.
    static constexpr StrView8 kSignOnDeadlineKey = "OscarSignOnSeconds";
    static constexpr int64_t kDefaultSignOnDeadlineSeconds = 60;

    // account.protocol is kIcq or kAol. links makes the connections (the networking layer's in
    // the program, scripted ones in tests).
    OscarSession(SessionHost& host, AccountRecord& account, SettingsAccess& settings,
                 OscarLinkFactory links, platform::MainLoop& loop = platform::DefaultLoop());
    ~OscarSession() override;

    void Connect() override;
    void SetStatusWithText(int32_t status, StrView8 text) override;
    void SetStatus(int32_t status) override;
    // A numbered message (local_id) is reported delivered once the server acknowledged every
    // piece of it, not delivered when the server refused one.
    SendResult SendMessage(const MessageRecord& message) override;
    void SendTyping(const ContactRecord& contact, int32_t state) override;
    void KeepAlive() override;
    void SayGoodbye(std::chrono::steady_clock::time_point deadline) override;
    void GetContactList(ContactArray& contacts, ContactRecord& self) override;
    void AnswerAuthorisation(const ContactRecord& contact) override;
    void RequestAuthorisation(const ContactRecord& contact) override;
    void AddContact(const ContactRecord& contact) override;
    void RemoveContact(const ContactRecord& contact) override;
    void RenameContact(const ContactRecord& contact) override;
    void AddGroup(const ContactRecord& group) override;
    bool RelogPending() const override { return relog_pending_; }

    // What the reader and the tests look at.
    CAIMWriter& writer() { return *writer_; }
    // The list change in flight; null when none.
    const SsiOperation* pending_change() const { return list_change_.get(); }
    CAIMReader* reader() { return reader_.get(); }
    const AccountRecord& account_record() const { return account(); }
    int32_t service() const { return ImSession::service(); }
    int code_page() const { return code_page_; }
    int32_t last_status() const { return last_status_; }

    // Called by the reader.
    void Raise(Record& record) { host().Notify(record); }
    // The server listed more than a list keeps (reported once per session).
    void ReportListCut(ListCutReport::Cut what) { list_cut_.Report(host(), service(), what); }
    // The server took the message with this cookie (0x04, 0x0C), or refused the request with
    // this id (0x04, 0x01).
    void OnMessageAcknowledged(const std::array<uint8_t, 8>& cookie);
    void OnMessageRefused(uint32_t request_id);
    // Leaves the authorisation server for the main server at host:port.
    void Redirect(StrView8 main_host, int32_t main_port);
    void SetRelogPending() { relog_pending_ = true; }
    void EndLoginExchange() {
        if (connection_ && connection_->link) connection_->link->EndLoginExchange();
    }
    void OnReady();
    // Client-ready went out: the sign-on is through.
    void OnSignedOn();
    void AnnounceSignOnStatus();
    // The session manager's contacts, and this service's entry for a contact's id there (the
    // manager's own lookup gives the first entry of any service).
    const ContactArray& Contacts() const { return host().AppContacts(); }
    const ContactRecord* FindListed(const ContactRecord& contact) const;
    // A failure of a list change: a message record carrying nothing but the service and code.
    void RaiseListError(ImEvent code);
    // The server's result for the list change in flight (0x13, 0x0E): read, then acted on.
    void OnListChangeResult(const ByteReader& body);
    // The server's stream cannot be read on: the event naming why, then the connection is lost.
    void FailStream(StrView8 cause);
    // A log line of the service.
    void Log(StrView8 text);
    // The server-side item of a contact (ICQ: with its display name, and the waiting-for-
    // authorisation mark when asked).
    SsiItem ContactItem(const ContactRecord& contact, bool awaiting_authorisation) const;
    // The user's own ICQ number (the login read as a decimal number).
    uint32_t OwnNumber() const;
    // The clock incoming messages are stamped with.
    const platform::Clock& clock() const { return loop_.clock(); }

  private:
    // A connection and the listener in front of it. Once the connection is replaced the gate is
    // closed, so whatever the old connection still reports never reaches the reader.
    class Gate final : public ConnectionListener {
      public:
        explicit Gate(CAIMReader& reader) : reader_(&reader) {}
        void Close() { reader_ = nullptr; }
        void OnByte(uint8_t byte) override {
            if (reader_ != nullptr) reader_->OnByte(byte);
        }
        void OnClosed(int32_t reason) override {
            if (reader_ != nullptr) reader_->OnClosed(reason);
        }
        void OnConnected() override {
            if (reader_ != nullptr) reader_->OnConnected();
        }

      private:
        CAIMReader* reader_;
    };
    struct Line {
        std::unique_ptr<Gate> gate;
        std::unique_ptr<OscarLink> link;  // destroyed before its gate
        ~Line();
    };

    bool Open(StrView8 to_host, int32_t to_port);
    bool Ready() const { return reader_ && reader_->ready(); }
    // Fills the group number (ref) and name of a contact to add from the list's groups.
    void PlaceInGroup(ContactRecord& contact) const;
    // Replaces the pending change (a leftover one is dropped first); it waits for the result of
    // the request with that id.
    void StartChange(SsiOperation::Kind kind, const ContactRecord& record, uint32_t request_id);
    // Ends the pending change, if any, where it stands: its edit is closed.
    void DropChange();
    // The edit that brackets a change's requests (0x13, 0x11 and 0x12): every start is closed by
    // one end, and no end is sent without a start.
    void OpenEdit();
    void CloseEdit();
    // change, still the one pending, waits for the result of the request with that id.
    void Awaits(SsiOperation* change, uint32_t request_id);
    void TearDown();
    // One step of a list change (change: the one the steps belong to, null once over); false when
    // it is a group's member ids that cannot be made.
    bool CarryOut(const ListStep& step, const ContactRecord& record, SsiOperation* change);
    // Starts the clock of one sign-on (the setting, or the default when it is not positive).
    void ArmSignOnDeadline();
    void OnSignOnDeadline();

    SettingsAccess& settings_;
    OscarLinkFactory links_;
    platform::MainLoop& loop_;
    int code_page_ = 0;
    std::unique_ptr<CAIMReader> reader_;
    std::unique_ptr<CAIMWriter> writer_;
    // The list change in flight and whether an edit is open: both belong to one connection.
    std::unique_ptr<SsiOperation> list_change_;
    bool edit_open_ = false;
    std::unique_ptr<Line> connection_;
    std::vector<std::unique_ptr<Line>> previous_connections_;
    bool relog_pending_ = false;
    bool goodbye_sent_ = false;
    int32_t last_status_ = -1;
    ListCutReport list_cut_;
    platform::IntervalTimer sign_on_deadline_;
    // Sent messages by cookie, and by request id for the server's errors.
    AwaitingReceipts by_cookie_;
    AwaitingReceipts by_request_;
};

}  // namespace quillo::oscar
