/*
 * Plays a login server over scripted connections. Serve starts the script on the server's thread;
 * for each exchange it accepts one connection, has Check compare the request with the exact text
 * built from the stored credentials, sends the prepared answer, and then closes or waits for the
 * client to close. The static functions build those answers as plain strings, with Framed adding
 * the body where there is one. The first failure ends the script, so later exchanges are not
 * served.
 */
#include "tests/peers/passport_peer.h"

#include <utility>

namespace quillo::peers {
namespace {

// Percent-encodes every byte outside letters, digits and ".-_*", so "a@b c" becomes "a%40b%20c".
// The loop variable is unsigned, which keeps c >> 4 within 0 to 15 for bytes from 0x80 up.
std::string Escape(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == '*';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

// Ends the header block itself, so the text passed in must end with CRLF but without the blank
// line.
std::string Framed(const std::string& status_and_headers, PassportPeer::Framing framing) {
    const std::string body = "<html><body>Passport test page</body></html>\r\n";
    if (framing == PassportPeer::Framing::kLength)
        return status_and_headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
               body;
    // Two chunks, the first with an extension, and a trailer.
    const std::string first = body.substr(0, 10);
    const std::string rest = body.substr(10);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string rest_size;
    // Writes the size in hexadecimal, lowest digit first, each put in front of the last: the
    // 46-byte body leaves 36 bytes here, giving "4" and then "24".
    for (size_t n = rest.size(); n > 0; n /= 16) rest_size.insert(rest_size.begin(), kHex[n % 16]);
    return status_and_headers + "Transfer-Encoding: chunked\r\n\r\na;part=1\r\n" + first + "\r\n" +
           rest_size + "\r\n" + rest + "\r\n0\r\nX-Trailer: end\r\n\r\n";
}

std::string Response(const std::string& headers,
                     PassportPeer::Framing framing = PassportPeer::Framing::kLength) {
    return Framed("HTTP/1.1 200 OK\r\nServer: test\r\n" + headers, framing);
}

}  // namespace

PassportPeer::PassportPeer(std::string login, std::string password, std::string challenge)
    : login_(std::move(login)), password_(std::move(password)), challenge_(std::move(challenge)) {}

bool PassportPeer::Check(PeerConnection& c, const Exchange& exchange,
                         ScriptedServer& server) const {
    std::string request;
    if (!c.ReadUntil("\r\n\r\n", request)) return server.Fail("Passport request: " + c.Failure());
    // The request is compared as one string, so the order, case and spacing of the headers count,
    // down to "Host:" without a space. OrgURL is fixed text because Escape would leave its dots
    // plain, and the challenge goes in unescaped.
    const std::string expected = "GET " + exchange.path +
                                 " HTTP/1.1\r\n"
                                 "Authorization: Passport1.4 "
                                 "OrgVerb=GET,OrgURL=http%3A%2F%2Fmessenger%2Emsn%2Ecom,sign-in=" +
                                 Escape(login_) + ",pwd=" + Escape(password_) + "," + challenge_ +
                                 "\r\nUser-Agent: MSMSGS\r\nHost:" + exchange.host +
                                 "\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\n\r\n";
    if (request != expected)
        return server.Fail("Passport request was\n" + request + "\nexpected\n" + expected);
    return true;
}

void PassportPeer::Serve(ScriptedServer& server, std::vector<Exchange> exchanges) const {
    // The script keeps its own copy: the peer may be gone before the script ends.
    server.Run([self = *this, exchanges = std::move(exchanges)](ScriptedServer& s) {
        for (const Exchange& exchange : exchanges) {
            std::unique_ptr<PeerConnection> c = s.Accept();
            if (!c) return s.Fail("no Passport client: " + s.LastAcceptError());
            if (!self.Check(*c, exchange, s)) return false;
            if (!c->Send(exchange.answer)) return s.Fail(c->Failure());
            // In the keep-open case WaitForClose throws away whatever the client still sends; our
            // side closes when c is destroyed.
            if (!exchange.keep_open) {
                c->Close();
            } else if (!c->WaitForClose(kKeptOpenMs)) {
                return s.Fail("the client kept the Passport connection open");
            }
        }
        return true;
    });
}

std::string PassportPeer::Ticket(const std::string& ticket, Framing framing) {
    return Response(
        "Authentication-Info: Passport1.4 da-status=success,tname=MSPAuth,tname=MSPProf,"
        "tname=MSPSec,from-PP='" +
            ticket + "',ru=http://messenger.msn.com\r\n",
        framing);
}

std::string PassportPeer::Redirect(const std::string& location) {
    // The zero Content-Length tells a client that the answer is complete even if the connection
    // stays open.
    return "HTTP/1.1 302 Found\r\nAuthentication-Info: Passport1.4 da-status=redir\r\nLocation: " +
           location + "\r\nContent-Length: 0\r\n\r\n";
}

std::string PassportPeer::Refused(Framing framing) {
    return Framed(
        "HTTP/1.1 401 Unauthorized\r\nAuthentication-Info: Passport1.4 "
        "da-status=faild,srealm=Passport.NET\r\n",
        framing);
}

std::string PassportPeer::WithoutAuthenticationInfo() {
    // The status stands only in WWW-Authenticate, so a client that looks for Authentication-Info
    // finds nothing.
    return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Passport1.4 "
           "da-status=failed\r\nContent-Length: 0\r\n\r\n";
}

std::string PassportPeer::WithoutStatus() {
    return Response("Authentication-Info: Passport1.4 tname=MSPAuth\r\n");
}

std::string PassportPeer::SuccessWithoutTicket() {
    // Reports success but leaves out from-PP, the field in which Ticket carries the ticket.
    return Response("Authentication-Info: Passport1.4 da-status=success,tname=MSPAuth\r\n");
}

}  // namespace quillo::peers
