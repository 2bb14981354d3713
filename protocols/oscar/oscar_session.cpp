/*
 * Carries an account from the first connection through sign-on to sending, and reports the fate of
 * sent messages. Connect makes a fresh reader and writer, then Open joins them to a link: bytes
 * come in through a gate to the reader, which calls back into the session, and commands go out
 * through the writer. Redirect swaps the link while reader and writer stay. Gates and the writer
 * hold plain pointers, so replacing or destroying these objects has to follow a fixed order.
 */
#include "protocols/oscar/oscar_session.h"

#include <optional>

#include "core/session/event_codes.h"

#include <algorithm>
#include <random>

#include "core/model/protocol_id.h"
#include "core/session/disconnection_status.h"
#include "core/session/session_log.h"
#include "core/session/stream_fault.h"
#include "core/text/codepage.h"
#include "protocols/oscar/capabilities.h"
#include "protocols/oscar/status_values.h"

namespace quillo::oscar {
namespace {

// Two lower-case digits per byte, high half first, so 0x3A becomes "3a" and eight bytes fill the
// 16 characters exactly.
StrBuf8<16> CookieKey(const std::array<uint8_t, 8>& cookie) {
    static constexpr char kHex[] = "0123456789abcdef";
    StrBuf8<16> key;
    for (const uint8_t byte : cookie) {
        key.AppendChar(kHex[byte >> 4]);
        key.AppendChar(kHex[byte & 0x0F]);
    }
    return key;
}

// Widened to 64 bits so that ids from 2^31 up stay positive; the largest, 4294967295, has 10
// digits and fits.
StrBuf8<12> RequestKey(uint32_t request_id) {
    StrBuf8<12> key;
    key.AppendDecimal(static_cast<int64_t>(request_id));
    return key;
}

}  // namespace
namespace {

constexpr int32_t kAolShortPasswordLength = 8;

uint32_t NewSeed() {
    std::random_device device;
    return device();
}

}  // namespace

// The gate closes first, so nothing the link reports while it is being destroyed reaches the
// reader.
OscarSession::Line::~Line() {
    if (gate) gate->Close();
    link.reset();
}

OscarSession::OscarSession(SessionHost& host, AccountRecord& account, SettingsAccess& settings,
                           OscarLinkFactory links, platform::MainLoop& loop)
    : ImSession(host, account),
      settings_(settings),
      links_(std::move(links)),
      loop_(loop),
      sign_on_deadline_(loop.timers(), [this] { OnSignOnDeadline(); }) {
    const int64_t setting = settings_.GetInt("Codepage");
    settings_.SetInt("Codepage", setting);
    // The setting 1251 is used as it stands; 0, a negative number or one above INT32_MAX gives the
    // system's code page. Only the raw setting was stored back, so a 0 is resolved anew for each
    // session.
    code_page_ =
        setting > 0 && setting <= INT32_MAX ? static_cast<int>(setting) : SystemAnsiCodePage();
}

OscarSession::~OscarSession() { TearDown(); }

void OscarSession::TearDown() {
    sign_on_deadline_.Disarm();
    // The sign-off needs both writer and live link, so it comes before anything is released, and
    // is skipped when SayGoodbye already sent it.
    if (writer_ && connection_ && connection_->link && connection_->link->IsConnected() &&
        !goodbye_sent_)
        writer_->SendSignOff();
    // The writer lets go of the link before the link is destroyed, and the reader goes last
    // because the gates point to it.
    if (writer_) writer_->SetLink(nullptr);
    previous_connections_.clear();
    connection_.reset();
    writer_.reset();
    reader_.reset();
}

bool OscarSession::Open(StrView8 to_host, int32_t to_port) {
    auto line = std::make_unique<Line>();
    line->gate = std::make_unique<Gate>(*reader_);
    if (links_) line->link = links_(*line->gate, to_host, to_port);
    if (connection_) {
        connection_->gate->Close();
        // Kept until TearDown, not destroyed: Redirect is called by the reader, so the old link
        // and gate may still be delivering a byte further up the call stack.
        previous_connections_.push_back(std::move(connection_));
    }
    connection_ = std::move(line);
    writer_->SetLink(connection_->link.get());
    return connection_->link && connection_->link->Connect();
}

void OscarSession::Connect() {
    reader_ = std::make_unique<CAIMReader>(*this);
    writer_ = std::make_unique<CAIMWriter>(service(), code_page_, NewSeed(), loop_.timers());
    // A lost connection took its edit and its change with it: the server forgets both.
    list_change_.reset();
    edit_open_ = false;
    last_status_ = -1;
    ClearReadyToSend();
    ArmSignOnDeadline();
    // A link that cannot even start is reported to the reader as a closed connection, so both
    // failures take one path.
    if (!Open(account().host, account().port)) reader_->OnClosed(kClosedOnError);
}

void OscarSession::SayGoodbye(std::chrono::steady_clock::time_point deadline) {
    if (!writer_ || !connection_ || !connection_->link || !connection_->link->IsConnected()) return;
    writer_->SendSignOff(deadline);
    goodbye_sent_ = true;
}

void OscarSession::ArmSignOnDeadline() {
    constexpr int64_t kLongestSeconds = 3600;
    int64_t seconds = settings_.GetInt(kSignOnDeadlineKey);
    if (seconds <= 0) seconds = kDefaultSignOnDeadlineSeconds;
    // Seconds become milliseconds after the cap: 0 gives 60000, and 7200 is cut to 3600 and gives
    // 3600000.
    sign_on_deadline_.Arm(std::min(seconds, kLongestSeconds) * 1000);
}

void OscarSession::OnSignOnDeadline() {
    sign_on_deadline_.Disarm();
    // A relogin that is due starts a sign-on of its own at the manager's next tick.
    if (!reader_ || relog_pending_ || GetDisconnectionStatus() != kNotDisconnected) return;
    // Nothing the server still sends reaches the reader: the session is over.
    if (connection_) {
        connection_->gate->Close();
        if (connection_->link) connection_->link->Disconnect();
    }
    reader_->OnSignOnDeadline();
}

void OscarSession::OnSignedOn() {
    sign_on_deadline_.Disarm();
    ReportReadyToSend();
}

// The sign-off must go out before Open points the writer at the new link. The deadline is not
// armed again, so one period covers both servers.
void OscarSession::Redirect(StrView8 main_host, int32_t main_port) {
    writer_->SendSignOff();
    if (connection_->link) connection_->link->Disconnect();
    if (!Open(main_host, main_port)) reader_->OnClosed(kClosedOnError);
}

void OscarSession::KeepAlive() {
    // The relogin waits for this tick because the reader asks for it, and TearDown destroys the
    // reader. A 12-character password is cut to its first 8 in the account record itself.
    if (relog_pending_) {
        if (account().password.Length() > kAolShortPasswordLength)
            account().password.SetLength(kAolShortPasswordLength);
        relog_pending_ = false;
        TearDown();
        Connect();
        return;
    }
    if (reader_ && reader_->FrameStuckAtKeepAlive()) {
        FailStream("a frame left unfinished for a whole keep-alive period");
        return;
    }
    if (reader_ && reader_->ready() && reader_->list_complete()) writer_->SendKeepAlive();
}

void OscarSession::Log(StrView8 text) { PostLogLine(host(), service(), text); }

void OscarSession::FailStream(StrView8 cause) {
    StrBuf8<160> text;
    text.Append(service() == kIcq ? "ICQ server: " : "AOL server: ");
    text.Append(cause);
    RaiseMalformedStream(host(), service(), text);
    if (connection_ && connection_->link) connection_->link->Disconnect();
    reader_->OnClosed(kClosedOnError);
}

SendResult OscarSession::SendMessage(const MessageRecord& message) {
    if (!reader_ || !reader_->ready()) return SendResult::kNotNow;
    const ContactRecord* listed = FindListed(message.contact);
    // The listed entry's flags and status decide the route; the message's own copy serves only for
    // contacts not listed. Rendezvous needs both flags, so one alone means a plain message.
    const ContactRecord& recipient = listed != nullptr ? *listed : message.contact;
    constexpr int32_t kRendezvousFlags = kFlagServerRelay | kFlagUtf8;
    const bool rendezvous = service() == kIcq &&
                            (recipient.flags & kRendezvousFlags) == kRendezvousFlags &&
                            recipient.status != kStatusOffline;
    std::vector<CAIMWriter::SentPiece> sent;
    const size_t left =
        rendezvous ? writer_->SendRendezvousMessage(message.contact.id, message.text.Sv(), &sent)
                   : writer_->SendPlainMessage(message.contact.id, message.text.Sv(), &sent);
    // Once a piece has left, trying the whole message again would repeat it.
    if (left == 0) return SendResult::kNotNow;
    if (message.local_id == 0) return SendResult::kSent;
    // Each piece files the whole message under its own cookie and request id, so three pieces make
    // three entries in each table.
    for (const CAIMWriter::SentPiece& piece : sent) {
        by_cookie_.Add(CookieKey(piece.cookie), message);
        by_request_.Add(RequestKey(piece.request_id), message);
    }
    return SendResult::kSent;
}

void OscarSession::OnMessageAcknowledged(const std::array<uint8_t, 8>& cookie) {
    const std::optional<MessageRecord> sent = by_cookie_.Take(CookieKey(cookie));
    // An unknown or repeated cookie finds nothing and is ignored. With three pieces, the first two
    // acknowledgements stop here and the third reports delivery.
    if (!sent || by_cookie_.Holds(sent->local_id)) return;
    by_request_.Drop(sent->local_id);
    MessageRecord report = AwaitingReceipts::Delivered(*sent);
    Raise(report);
}

void OscarSession::OnMessageRefused(uint32_t request_id) {
    const std::optional<MessageRecord> sent = by_request_.Take(RequestKey(request_id));
    if (!sent) return;
    // One refusal settles the whole message: dropping its other entries keeps later answers to the
    // remaining pieces from reporting it again.
    by_request_.Drop(sent->local_id);
    by_cookie_.Drop(sent->local_id);
    MessageRecord report = AwaitingReceipts::NotDelivered(*sent, {});
    Raise(report);
}

void OscarSession::SendTyping(const ContactRecord& contact, int32_t state) {
    if (!reader_ || !reader_->ready()) return;
    const uint16_t wire = state == kChatStateComposing ? kTypingBegun
                          : state == kChatStatePaused  ? kTypingPaused
                                                       : kTypingFinished;
    writer_->SendTyping(contact.id, wire);
}

void OscarSession::SetStatus(int32_t status) { SetStatusWithText(status, StrView8()); }

void OscarSession::SetStatusWithText(int32_t status, StrView8 text) {
    if (!Ready()) return;
    if (service() == kAol) {
        writer_->Announce(status, text);
        writer_->SendIdleTime();
    } else if (status == kStatusInvisible) {
        // Privacy changes before the invisible status goes out, and on the way back only after the
        // new status.
        writer_->SendPrivacy(kPrivacyInvisible, kPrivacyRequestId);
        writer_->Announce(status, text);
    } else {
        // Going from away to online sends no privacy request; coming from invisible, or from an
        // unknown status (-1), does.
        const bool restore = last_status_ == kStatusInvisible || last_status_ == -1;
        writer_->Announce(status, text);
        if (restore) writer_->SendPrivacy(kPrivacyVisible, kPrivacyRequestId);
    }
    last_status_ = status;
}

void OscarSession::OnReady() {
    if (account().status == kStatusAway) writer_->Announce(kStatusAway, account().status_text);
}

void OscarSession::AnnounceSignOnStatus() {
    const int32_t status = account().status;
    writer_->SendSignOnStatus(status);
    // Remembered so that an account signed on as invisible gets its privacy restored at the next
    // visible status.
    last_status_ = status;
    writer_->SetWriterStatus(status);
}

uint32_t OscarSession::OwnNumber() const {
    return static_cast<uint32_t>(account().login.ParseDecimal());
}

}  // namespace quillo::oscar
