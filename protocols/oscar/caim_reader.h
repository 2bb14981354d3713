// The receiving side of an OSCAR session: it assembles the bytes of the current connection into
// frames and dispatches each frame to its handler. It also holds the phase of the sign-on and the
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

    // The rates were taken: the main server's session is set up and commands may go out.
    bool ready() const { return phase_ == SignOnStep::kContactList || phase_ == SignOnStep::kDone; }
    // The whole server-side list is in and client-ready went out.
    bool list_complete() const { return phase_ == SignOnStep::kDone; }
    // A login reply sent the sign-on on to the main server.
    bool redirect_done() const {
        return phase_ >= SignOnStep::kMainHello && phase_ <= SignOnStep::kDone;
    }
    // The packet the sign-on waits for; kDone once client-ready went out, kFailed once it ended.
    SignOnStep awaiting() const { return phase_; }
    // The sign-on did not finish in time: an event names the step that never came, then the
    // session ends as a lost connection.
    void OnSignOnDeadline();

    // Handles the frame the assembler holds; public so that fuzzing and tests reach it directly.
    void Dispatch(const FlapAssembler& frame);

    // What happens to an input that comes before every phase that takes it. One that comes after
    // them (late, or once more) is always ignored with a log line.
    enum class EarlyInput : uint8_t {
        kIgnored,     // with a log line
        kEndsSignOn,  // the stream is failed with an event that says what came when
    };
    // The phases that take an input, and what an early one does.
    struct PhaseRule {
        SignOnSteps taken_in;
        EarlyInput early;
    };
    // One entry of the SNAC dispatch table.
    struct Route {
        uint16_t family;
        uint16_t subtype;
        void (CAIMReader::*handler)(const ByteReader& body);
        PhaseRule rule;
    };

  private:
    // The one place where the phase decides whether an input is read: true when the rule takes
    // it now; otherwise it is dropped (silently once the sign-on failed), logged, or it ends the
    // sign-on. what names the input in the log line or event.
    bool Admit(const PhaseRule& rule, StrView8 what);
    // Ends the sign-on: the disconnection status says why, nothing more is read.
    void EndSignOn(int32_t status);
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
    bool ReadListContact(const ByteReader& body, ImEvent code);
    void OnAolLoginReply(const ByteReader& body);
    void OnAolLoginKey(const ByteReader& body);

    // Asks for the rates unless they were asked for (or came) already.
    void RequestRates();
    void FinishSignOn();
    // Empties a record of this service completely: ContactRecord::Clear keeps capability flags
    // and status text, which must never pass from one contact's event to the next.
    void ResetContact(ContactRecord& record, ImEvent code = ImEvent::None);
    void RaiseContact(ImEvent code);
    // sent_at: when an offline message was sent (seconds UTC); others are stamped now.
    void RaiseMessage(StrView8 id, StrView8 name, std::string_view text,
                      std::optional<int64_t> sent_at = std::nullopt);
    CAIMWriter& writer();

    static const Route kRoutes[];

    OscarSession& session_;
    FlapAssembler assembler_;
    UnfinishedFrameWatch unfinished_;
    SignOnStep phase_ = SignOnStep::kAuthHello;
    // Login replies that send the sign-in on to another server.
    RedirectBudget redirects_;
    // The server's families leave out the server-side list: none will come.
    bool without_server_list_ = false;
    // A packet of the server-side list said that more follow.
    bool list_flagged_more_ = false;
    ContactRecord contact_;
    MessageRecord message_;
    NoticeRecord notice_;
};

}  // namespace quillo::oscar
