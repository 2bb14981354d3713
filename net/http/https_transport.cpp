#include "net/http/https_transport.h"

namespace quillo::net {
namespace {
constexpr uint32_t kReleaseRetired = 1;
constexpr uint32_t kConnectFailed = 2;  // wparam: the attempt
}  // namespace

HttpsTransport::HttpsTransport(HttpTransportOwner& owner, platform::MainLoop& loop)
    : owner_(owner), loop_(loop) {}

HttpsTransport::~HttpsTransport() { loop_.CancelFor(this); }

void HttpsTransport::Connect() {
    ++attempt_;
    active_ = true;
    not_connected_ = true;
    if (current_) {
        current_->Disconnect();
        // One message empties the whole list, so it is posted only for the first entry.
        if (retired_.empty()) loop_.Post(this, kReleaseRetired);
        retired_.push_back(std::move(current_));
    }
    StrBuf8<kHostCapacity> host;
    host.AssignNarrowed(host_);
    current_ = std::make_unique<Connection>(*this, 0, loop_);
    current_->SetHost(host);
    current_->SetPort(port_);
    current_->SetSecure();
    if (!current_->Connect()) {
        // No socket or TLS session: reported like a connection that could not be established,
        // from the loop, as the owner does not expect the event inside its own call.
        loop_.Post(this, kConnectFailed, attempt_);
    }
}

void HttpsTransport::Close() {
    if (!active_ && not_connected_) return;
    not_connected_ = true;
    active_ = false;
    if (current_) current_->Disconnect();
}

bool HttpsTransport::SendRequest(StrView8 path, StrView8 headers) {
    if (not_connected_ || !current_) return false;
    StrBuf8<kRequestCapacity> request;
    // The fixed parts take 15 bytes, so path and headers share the other 585 of the 600; the
    // headers must bring their own closing empty line.
    if (!request.Append("GET ") || !request.Append(path) || !request.Append(" HTTP/1.1\r\n") ||
        !request.Append(headers))
        return false;
    return current_->Send(request) == request.Length();
}

void HttpsTransport::OnByte(uint8_t byte) { owner_.OnTransportByte(byte); }

void HttpsTransport::OnConnected() {
    not_connected_ = false;
    owner_.OnTransportConnected();
}

void HttpsTransport::OnClosed(int32_t) {
    if (!active_) return;
    active_ = false;
    not_connected_ = true;
    owner_.OnTransportEnded();
}

void HttpsTransport::OnFault(const ConnectionFault& fault) {
    if (active_) owner_.OnTransportFault(fault);
}

void HttpsTransport::OnLoopMessage(const platform::LoopMessage& message) {
    if (message.message == kReleaseRetired) retired_.clear();
    // A failure posted for attempt 1 is dropped once another Connect has raised the counter to 2.
    if (message.message == kConnectFailed && message.wparam == attempt_) OnClosed(kClosedOnError);
}

}  // namespace quillo::net
