// The pieces of the Passport 1.4 sign-in that do not depend on the connection: the login host
// for an account, the request headers, and what an answer's headers mean.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillo::msn {

inline constexpr std::string_view kPassportInitialHost = "loginnet.passport.com";
inline constexpr std::string_view kPassportPath = "/login2.srf";
inline constexpr int kPassportPort = 443;
// The longest ticket taken: it must go back whole in one notification command line. A longer one
// is refused rather than sent cut.
inline constexpr size_t kPassportTicketCapacity = 1400;

// The login host for an account's domain (everything after the first '@', exact comparison).
std::string PassportHostFor(std::string_view login);

// Letters, digits and . - _ * stay; every other byte becomes %XX (upper-case hex).
std::string PassportEscape(std::string_view bytes);

// The header block of the request, each line ending in CR LF, closed by an empty line.
// The sign-in name is cut to 80 bytes, the password to 200, the challenge to 1000.
std::string PassportRequestHeaders(std::string_view sign_in, std::string_view password,
                                   std::string_view challenge, std::string_view host);

struct PassportDecision {
    enum class Kind {
        kFailed,            // Passport refused or answered unusably: the login failed
        kReconnect,         // an answer without a status: report a lost connection
        kRedirect,          // ask again at host and path
        kUnusableRedirect,  // a redirect without a Location that is usable and new
        kTicket,            // signed in: ticket
        kNothing,           // nothing to do
    };
    Kind kind = Kind::kNothing;
    std::string host;
    std::string path;
    std::string ticket;
};

using HeaderLookup = std::function<std::optional<std::string_view>(std::string_view name)>;

// What one parsed answer means, given the host and path the request went to.
PassportDecision DecidePassportAnswer(const HeaderLookup& header, std::string_view current_host,
                                      std::string_view current_path);

}  // namespace quillo::msn
