// A scripted Passport 1.4 login server for tests, on a direct-TLS scripted server with a
// certificate of the test authority: it reads each GET, checks the request line and every header
// against the credentials it expects, and answers with the next of its answers (a redirect, a
// ticket, a refusal, or headers missing), one connection each. An answer carries a body framed
// by Content-Length or chunked, and the server either closes after it or keeps the connection
// open, as HTTP/1.1 servers do, until the client closes it.
#pragma once

#include <string>
#include <vector>

#include "tests/peers/scripted_server.h"

namespace quillo::peers {

class PassportPeer {
  public:
    struct Exchange {
        std::string path = "/login2.srf";
        std::string host;    // the Host header the request must carry
        std::string answer;  // the bytes sent back
        // Instead of closing after the answer, wait (far longer than any test waits) for the
        // client to close: a client that waits for the server's close never finishes.
        bool keep_open = false;
    };
    enum class Framing { kLength, kChunked };
    static constexpr int kKeptOpenMs = 100000;

    PassportPeer(std::string login, std::string password, std::string challenge);

    // Serves the exchanges in order on server (a TLS server), one accepted connection each.
    void Serve(ScriptedServer& server, std::vector<Exchange> exchanges) const;

    // Answers, each a complete response with a short page as its body.
    static std::string Ticket(const std::string& ticket, Framing framing = Framing::kLength);
    static std::string Redirect(const std::string& location);
    static std::string Refused(Framing framing = Framing::kLength);  // da-status=faild
    static std::string WithoutAuthenticationInfo();
    static std::string WithoutStatus();  // Authentication-Info without da-status
    static std::string SuccessWithoutTicket();

  private:
    bool Check(PeerConnection& c, const Exchange& exchange, ScriptedServer& server) const;

    std::string login_;
    std::string password_;
    std::string challenge_;
};

}  // namespace quillo::peers
