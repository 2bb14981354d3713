#include "tests/peers/passport_peer.h"

#include <utility>

namespace quillo::peers {
namespace {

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

std::string Response(const std::string& headers) {
    return "HTTP/1.1 200 OK\r\nServer: test\r\n" + headers + "Content-Length: 0\r\n\r\n";
}

}  // namespace

PassportPeer::PassportPeer(std::string login, std::string password, std::string challenge)
    : login_(std::move(login)), password_(std::move(password)), challenge_(std::move(challenge)) {}

bool PassportPeer::Check(PeerConnection& c, const Exchange& exchange,
                         ScriptedServer& server) const {
    std::string request;
    if (!c.ReadUntil("\r\n\r\n", request)) return server.Fail("Passport request: " + c.Failure());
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
            c->Close();
        }
        return true;
    });
}

std::string PassportPeer::Ticket(const std::string& ticket) {
    return Response(
        "Authentication-Info: Passport1.4 da-status=success,tname=MSPAuth,tname=MSPProf,"
        "tname=MSPSec,from-PP='" +
        ticket + "',ru=http://messenger.msn.com\r\n");
}

std::string PassportPeer::Redirect(const std::string& location) {
    return "HTTP/1.1 302 Found\r\nAuthentication-Info: Passport1.4 da-status=redir\r\nLocation: " +
           location + "\r\nContent-Length: 0\r\n\r\n";
}

std::string PassportPeer::Refused() {
    return "HTTP/1.1 401 Unauthorized\r\nAuthentication-Info: Passport1.4 "
           "da-status=faild,srealm=Passport.NET\r\n"
           "Content-Length: 0\r\n\r\n";
}

std::string PassportPeer::WithoutAuthenticationInfo() {
    return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Passport1.4 "
           "da-status=failed\r\nContent-Length: 0\r\n\r\n";
}

std::string PassportPeer::WithoutStatus() {
    return Response("Authentication-Info: Passport1.4 tname=MSPAuth\r\n");
}

std::string PassportPeer::SuccessWithoutTicket() {
    return Response("Authentication-Info: Passport1.4 da-status=success,tname=MSPAuth\r\n");
}

}  // namespace quillo::peers
