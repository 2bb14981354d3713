/*
 * Runs the sign-in as a chain of requests that share the login's host, port and path fields.
 * Starting resets those fields and the redirect budget, then launches a request, which calls back
 * into the login for its path and headers and hands over its response or failure. A redirect
 * rewrites host and path and launches again; other outcomes go to the listener. Callbacks from a
 * request that is no longer current are dropped.
 */
#include "protocols/msn/passport_login.h"

#include <optional>
#include <string_view>

#include "core/model/connection_fault.h"
#include "core/session/event_codes.h"
#include "protocols/msn/msn_text.h"
#include "protocols/msn/passport.h"

namespace quillo::msn {

// Host, port and deadline are handed over at construction, but path and headers are read from the
// owner when the base class asks, so the owner's fields must be set before a request is made.
class PassportLogin::Request final : public net::HttpRequest {
  public:
    Request(PassportLogin& owner, platform::MainLoop& loop) : HttpRequest(loop), owner_(owner) {
        StrBuf16<net::HttpsTransport::kHostCapacity> host;
        host.AssignWidened(owner.host_);
        Transport().SetHost(host);
        Transport().SetPort(owner.port_);
        SetDeadline(owner.deadline_ms_);
    }
    void Begin() { Start(); }
    // An answer decided the attempt; later responses in it are not looked at.
    bool decided = false;

  private:
    void BuildPath(EditStr8& path) override { path.Assign(owner_.path_); }
    void BuildHeaders(EditStr8& headers) override { owner_.BuildHeaders(headers); }
    void OnResponse(const net::HttpHeaderList& headers) override {
        owner_.OnResponse(*this, headers);
    }
    void OnFailure(net::HttpFailure failure) override { owner_.OnFailure(*this, failure); }

    PassportLogin& owner_;
};

PassportLogin::PassportLogin(PassportListener& listener, StrView8 login, StrView8 password,
                             StrView8 login_host, platform::MainLoop& loop, int64_t deadline_ms)
    : listener_(listener),
      loop_(loop),
      login_(login),
      password_(password),
      port_(kPassportPort),
      deadline_ms_(deadline_ms) {
    // "host:8443" sets both parts, and a bare "host" gets 443. With "host:0" or "host:abc"
    // (ParseCount gives -1) nothing is stored, so Start falls back to the host for the account's
    // domain.
    if (!login_host.IsEmpty()) {
        const int32_t colon = login_host.FindChar(':');
        const int64_t port = colon < 0 ? kPassportPort : ParseCount(login_host.From(colon + 1));
        if (port >= 1 && port <= 65535) {
            configured_host_ = colon < 0 ? login_host : login_host.Left(colon);
            configured_port_ = static_cast<int32_t>(port);
        }
    }
}

// Defined here because destroying the unique_ptr members needs the complete Request type, which
// the header only declares.
PassportLogin::~PassportLogin() = default;

void PassportLogin::Start(StrView8 challenge) {
    challenge_ = challenge;
    if (!configured_host_.IsEmpty()) {
        host_ = configured_host_;
        port_ = configured_port_;
    } else {
        host_ = PassportHostFor(login_.Sv());
        port_ = kPassportPort;
    }
    // An earlier sign-in's redirect may have left another path here.
    path_ = kPassportPath;
    redirects_.Reset();
    // Cleared before Launch, so a request that is still current is retired afterwards and lives
    // until the next Start.
    retired_.clear();
    Launch();
}

void PassportLogin::Launch() {
    // On a redirect this runs inside the old request's own OnResponse, so the object is kept
    // instead of destroyed.
    if (current_) retired_.push_back(std::move(current_));
    current_ = std::make_unique<Request>(*this, loop_);
    current_->Begin();
}

// Reads host_ at call time, so after a redirect the headers are built for the new host with the
// same challenge.
void PassportLogin::BuildHeaders(EditStr8& headers) const {
    headers.Assign(
        PassportRequestHeaders(login_.Sv(), password_.Sv(), challenge_.Sv(), host_.Sv()));
}

void PassportLogin::OnResponse(Request& request, const net::HttpHeaderList& headers) {
    if (&request != current_.get() || request.decided) return;
    const PassportDecision decision = DecidePassportAnswer(
        [&headers](std::string_view name) -> std::optional<std::string_view> {
            const net::HttpHeader* header = headers.Find(name);
            // A missing header stays distinct from one with an empty value.
            if (header == nullptr) return std::nullopt;
            return header->value.Sv();
        },
        host_.Sv(), path_.Sv());
    using Kind = PassportDecision::Kind;
    request.decided = true;
    switch (decision.kind) {
        case Kind::kTicket:
            // A ticket of exactly 1400 bytes passes; 1401 is reported as a lost sign-in, not as a
            // refusal.
            if (decision.ticket.size() > kPassportTicketCapacity)
                listener_.OnPassportLost("Passport ticket too long to send back whole",
                                         ConnectionFault());
            else
                listener_.OnPassportTicket(decision.ticket);
            break;
        case Kind::kFailed:
            listener_.OnPassportRefused();
            break;
        case Kind::kReconnect:
            listener_.OnPassportLost("Passport answer without a status", ConnectionFault());
            break;
        case Kind::kRedirect:
            // The budget is reset only in Start, so it counts redirects over the whole sign-in.
            if (!redirects_.Take()) {
                listener_.OnPassportRedirectFailed(ImEvent::RedirectLimit);
                break;
            }
            // A host or path that does not fit would be asked for cut: another address.
            if (decision.host.size() > static_cast<size_t>(host_.Capacity()) ||
                decision.path.size() > static_cast<size_t>(path_.Capacity())) {
                listener_.OnPassportRedirectFailed(ImEvent::RedirectUnusable);
                break;
            }
            // A decision carries no port, so port_ stays as Start set it.
            host_ = decision.host;
            path_ = decision.path;
            Launch();
            break;
        case Kind::kUnusableRedirect:
            listener_.OnPassportRedirectFailed(ImEvent::RedirectUnusable);
            break;
        case Kind::kNothing:
            // The answer is complete and nothing else will come.
            listener_.OnPassportLost("Passport answer with an unknown status", ConnectionFault());
            break;
    }
}

void PassportLogin::OnFailure(Request& request, net::HttpFailure failure) {
    if (&request != current_.get()) return;
    ConnectionFault fault = request.Fault();
    // The request's own deadline: the login server did not take the connection, or did not
    // answer the sign-in, in time.
    if (!fault.Any() && failure == net::HttpFailure::kDeadline) {
        fault.kind = request.State() == net::HttpRequest::kConnecting ? FaultKind::kConnectTimedOut
                                                                      : FaultKind::kSignInTimedOut;
        // Only the current request gets this far, so these fields still name the server it was
        // sent to.
        fault.host = host_;
        fault.port = port_;
    }
    listener_.OnPassportLost(net::HttpFailureText(failure), fault);
}

}  // namespace quillo::msn
