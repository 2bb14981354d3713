// The receiving side of an OSCAR session: it assembles the bytes of the current connection into
// frames and dispatches each frame to its handler. It also holds the sign-on flags and the
// records it raises events with.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/bytes/byte_reader.h"
#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/model/notice_record.h"
#include "core/session/connection_listener.h"
#include "core/session/redirect_budget.h"
#include "core/session/stream_fault.h"
#include "protocols/oscar/flap_assembler.h"
#include "protocols/oscar/sign_on_step.h"

namespace quillo::oscar {

class OscarSession;
class CAIMWriter;

class CAIMReader : public ConnectionListener {
  public:
    explicit CAIMReader(OscarSession& session);

    void OnByte(uint8_t byte) override;
    void OnClosed(int32_t reason) override;
    void OnFault(const ConnectionFault& fault) override;
    // At a keep-alive: a frame has stayed unfinished since the previous one.
    bool FrameStuckAtKeepAlive() { return unfinished_.StuckAtKeepAlive(assembler_.partial()); }
    void OnConnected() override;

    // Sign-on flags.
    bool first_hello_seen() const { return first_hello_seen_; }
    bool main_hello_seen() const { return main_hello_seen_; }
    bool ready() const { return ready_; }
    bool list_complete() const { return list_complete_; }
    bool redirect_done() const { return redirect_done_; }
    // The packet the sign-on waits for; kDone once client-ready went out.
    SignOnStep awaiting() const { return awaiting_; }
    // The sign-on did not finish in time: an event names the step that never came, then the
    // session ends as a lost connection.
    void OnSignOnDeadline();

    // Handles the frame the assembler holds; public so that fuzzing and tests reach it directly.
    void Dispatch(const FlapAssembler& frame);

    // One entry of the SNAC dispatch table.
    struct Route {
        uint16_t family;
        uint16_t subtype;
        void (CAIMReader::*handler)(const ByteReader& body);
    };

  private:
    void OnHello();
    void OnSignOff(const ByteReader& body);
    void HandleLoginReply(const ByteReader& body, size_t start);

    // SNAC handlers, one per row of the table.
    void OnClientCheck(const ByteReader& body);
    void OnFamilies(const ByteReader& body);
    void OnVersions(const ByteReader& body);
    void OnServerMessage(const ByteReader& body);
    void OnRateInformation(const ByteReader& body);
    void OnIncomingMessage(const ByteReader& body);
    void OnMissedMessages(const ByteReader& body);
    void OnMessageAcknowledged(const ByteReader& body);
    void OnMessageError(const ByteReader& body);
    void OnTyping(const ByteReader& body);
    void OnContactList(const ByteReader& body);
    void OnListUnchanged(const ByteReader& body);
    void OnIcqServerReply(const ByteReader& body);
    void OnListChangeResult(const ByteReader& body);
    void OnAuthorisationRequest(const ByteReader& body);
    void OnAddedNotice(const ByteReader& body);
    void OnUserInformation(const ByteReader& body);
    void OnContactArrived(const ByteReader& body);
    void OnContactDeparted(const ByteReader& body);
    void ReadListItems(const ByteReader& body);
    // Parses the item at position into contact_; its size, or none when it does not fit.
    std::optional<size_t> ParseItem(const ByteReader& body, size_t position);
    void ReadPresence(const ByteReader& body, bool user_information);
    // Clears the contact record for a presence event; returns the name at body offset 10.
    StrView8 StartPresence(const ByteReader& body, int32_t status);
    bool ReadListContact(const ByteReader& body, int32_t code);
    void FinishChange(bool end_edit, int32_t event);
    void OnAolLoginReply(const ByteReader& body);
    void OnAolLoginKey(const ByteReader& body);

    void RequestRates();
    void FinishSignOn();
    // Empties a record of this service completely: ContactRecord::Clear keeps capability flags
    // and status text, which must never pass from one contact's event to the next.
    void ResetContact(ContactRecord& record, int32_t code = 0);
    void RaiseContact(int32_t code);
    // sent_at: when an offline message was sent (seconds UTC); others are stamped now.
    void RaiseMessage(StrView8 id, StrView8 name, std::string_view text,
                      std::optional<int64_t> sent_at = std::nullopt);
    CAIMWriter& writer();

    static const Route kRoutes[];

    OscarSession& session_;
    FlapAssembler assembler_;
    UnfinishedFrameWatch unfinished_;
    bool first_hello_seen_ = false;
    bool main_hello_seen_ = false;
    bool ready_ = false;
    bool list_complete_ = false;
    bool redirect_done_ = false;
    // Login replies that send the sign-in on to another server.
    RedirectBudget redirects_;
    bool rates_requested_ = false;
    bool without_server_list_ = false;
    bool list_flagged_more_ = false;
    SignOnStep awaiting_ = SignOnStep::kAuthHello;
    ContactRecord contact_;
    MessageRecord message_;
    NoticeRecord notice_;
};

}  // namespace quillo::oscar
