// A scripted Passport 1.4 login server for tests, on a direct-TLS scripted server with a
// certificate of the test authority: it reads each GET, checks the request line and every header
// against the credentials it expects, and answers with the next of its answers (a redirect, a
// ticket, a refusal, or headers missing), one connection each.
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
        std::string answer;  // the bytes sent back before the server closes
    };

    PassportPeer(std::string login, std::string password, std::string challenge);

    // Serves the exchanges in order on server (a TLS server), one accepted connection each.
    void Serve(ScriptedServer& server, std::vector<Exchange> exchanges) const;

    // Answers, each a complete response without a body.
    static std::string Ticket(const std::string& ticket);
    static std::string Redirect(const std::string& location);
    static std::string Refused();  // da-status=faild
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
