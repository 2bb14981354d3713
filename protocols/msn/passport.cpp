/*
 * Builds what a Passport request sends and interprets the headers that come back, with no
 * connection or stored state of its own. The caller picks a host, sends the header block there,
 * then passes a header lookup and the address it asked to DecidePassportAnswer. The resulting
 * decision owns its strings, so it stays valid after the looked-up headers are gone.
 */
#include "protocols/msn/passport.h"

namespace quillo::msn {
namespace {

// Already percent-encoded, so it is appended as it stands; PassportEscape would turn each '%' into
// "%25".
constexpr std::string_view kServiceUrl = "http%3A%2F%2Fmessenger%2Emsn%2Ecom";
constexpr size_t kMaxSignIn = 80;
constexpr size_t kMaxPassword = 200;
constexpr size_t kMaxChallenge = 1000;

bool Unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || c == '*';
}

PassportDecision Decision(PassportDecision::Kind kind) {
    PassportDecision d;
    d.kind = kind;
    return d;
}

}  // namespace

std::string PassportHostFor(std::string_view login) {
    // A login without '@' leaves the domain empty, which matches none of the names below and ends
    // at the general host.
    const size_t at = login.find('@');
    const std::string_view domain =
        at == std::string_view::npos ? std::string_view() : login.substr(at + 1);
    if (domain == "msn.com" || domain == "compaqnet.fr" || domain == "webtv.net")
        return "msnialogin.passport.com";
    if (domain == "hotmail.com") return std::string(kPassportInitialHost);
    return "login.passport.com";
}

std::string PassportEscape(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three output characters per byte is the worst case, so the string does not grow while it is
    // filled.
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if (Unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string PassportRequestHeaders(std::string_view sign_in, std::string_view password,
                                   std::string_view challenge, std::string_view host) {
    std::string h = "Authorization: Passport1.4 OrgVerb=GET,OrgURL=";
    h += kServiceUrl;
    h += ",sign-in=";
    // The cut comes before the escaping, so it cannot split a %XX group; 80 bytes may therefore
    // take up to 240 characters here.
    h += PassportEscape(sign_in.substr(0, kMaxSignIn));
    h += ",pwd=";
    h += PassportEscape(password.substr(0, kMaxPassword));
    h += ',';
    // The challenge is already in the form of header parameters and goes in unescaped, unlike the
    // name and password.
    h += challenge.substr(0, kMaxChallenge);
    h += "\r\nUser-Agent: MSMSGS\r\nHost:";
    h += host;
    h += "\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\n\r\n";
    return h;
}

PassportDecision DecidePassportAnswer(const HeaderLookup& header, std::string_view current_host,
                                      std::string_view current_path) {
    using Kind = PassportDecision::Kind;
    const auto info = header("Authentication-Info");
    // The order of the checks separates the outcomes: no Authentication-Info at all is a failed
    // login, while the header without a status asks for a reconnect.
    if (!info) return Decision(Kind::kFailed);
    constexpr std::string_view kStatus = "Passport1.4 da-status=";
    const size_t status_at = info->find(kStatus);
    if (status_at == std::string_view::npos) return Decision(Kind::kReconnect);
    std::string_view word = info->substr(status_at + kStatus.size());
    // Without a comma, find gives npos and the word runs to the end of the header.
    word = word.substr(0, word.find(','));

    if (word == "redir") {
        const auto location = header("Location");
        if (!location) return Decision(Kind::kUnusableRedirect);
        std::string_view rest = *location;
        const size_t scheme = rest.find("://");
        if (scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return Decision(Kind::kUnusableRedirect);
        const std::string_view host = rest.substr(0, slash);
        const std::string_view path = rest.substr(slash);
        // A redirect to the address just asked would repeat the same request, so it counts as
        // unusable. A change of host or path alone is enough to follow it.
        if (host.empty() || path.empty() || (host == current_host && path == current_path))
            return Decision(Kind::kUnusableRedirect);
        PassportDecision d = Decision(Kind::kRedirect);
        d.host = host;
        d.path = path;
        return d;
    }
    if (word == "faild") return Decision(Kind::kFailed);
    if (word != "success") return Decision(Kind::kNothing);

    constexpr std::string_view kFrom = "from-PP=";
    const size_t from = info->find(kFrom);
    // At least one character must follow the '=', or skipping the quote would start beyond the end
    // of the header. For "from-PP='t=1'" the ticket is "t=1", without its quotes.
    if (from == std::string_view::npos || from + kFrom.size() + 1 > info->size())
        return Decision(Kind::kFailed);
    const std::string_view after =
        info->substr(from + kFrom.size() + 1);  // the opening quote is skipped
    const size_t end = after.find('\'');
    if (end == std::string_view::npos) return Decision(Kind::kFailed);
    PassportDecision d = Decision(Kind::kTicket);
    d.ticket = after.substr(0, end);
    return d;
}

}  // namespace quillo::msn
