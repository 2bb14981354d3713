// The Passport 1.4 sign-in over HTTPS: one GET of the login path with the sign-in name, the
// password and the notification server's challenge, following redirects, ending in a ticket or a
// refusal. Each attempt (the first request and every redirect) is a request object of its own,
// so an attempt never sees the answers of an earlier one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/session/redirect_budget.h"
#include "core/text/str.h"
#include "net/http/http_request.h"
#include "platform/main_loop.h"
#include "protocols/msn/msn_network.h"

namespace quillo::msn {

class PassportLogin final : public PassportSignIn {
  public:
    // login_host: empty for the host that the account's domain selects, otherwise "host" or
    // "host:port" to use instead (a configured login server). deadline_ms: how long one request
    // may take (0 or less: the request's default).
    PassportLogin(PassportListener& listener, StrView8 login, StrView8 password,
                  StrView8 login_host, platform::MainLoop& loop = platform::DefaultLoop(),
                  int64_t deadline_ms = 0);
    ~PassportLogin() override;

    void Start(StrView8 challenge) override;

    StrView8 Host() const { return host_; }
    int32_t Port() const { return port_; }
    StrView8 Path() const { return path_; }

  private:
    class Request;

    void Launch();
    void OnResponse(Request& request, const net::HttpHeaderList& headers);
    void OnFailure(Request& request, net::HttpFailure failure);
    void BuildHeaders(EditStr8& headers) const;

    PassportListener& listener_;
    platform::MainLoop& loop_;
    StrBuf8<80> login_;
    StrBuf8<200> password_;
    StrBuf8<255> configured_host_;
    int32_t configured_port_ = 0;
    StrBuf8<1000> challenge_;
    StrBuf8<255> host_;
    int32_t port_;
    StrBuf8<100> path_;
    int64_t deadline_ms_;
    RedirectBudget redirects_;
    std::unique_ptr<Request> current_;
    // Attempts replaced while their own calls were running; they go with the next sign-in.
    std::vector<std::unique_ptr<Request>> retired_;
};

}  // namespace quillo::msn
