// A real Prosody for the integration tests, started by the test program itself: its own
// configuration, data and certificates in a fresh temporary folder, listening on 127.0.0.1 only,
// on free ports chosen at run time. One port speaks plain XMPP and allows the legacy
// jabber:iq:auth login without encryption; the other is direct TLS with a certificate for
// "localhost" from a test authority that this process trusts through SSL_CERT_FILE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/integration/child_process.h"

namespace quillo::integration {

struct ProsodyUser {
    std::string name;
    std::string password;
};

class ProsodyServer {
  public:
    static constexpr const char* kDomain = "localhost";

    ProsodyServer() = default;
    // Stops the server and removes its folder.
    ~ProsodyServer();
    ProsodyServer(const ProsodyServer&) = delete;
    ProsodyServer& operator=(const ProsodyServer&) = delete;

    // Everything up to a server that accepts connections on both ports. False, with the reason
    // in Failure(), when any step fails.
    bool Start(const std::vector<ProsodyUser>& users);
    void Stop();

    uint16_t PlainPort() const { return plain_port_; }
    uint16_t TlsPort() const { return tls_port_; }
    const std::string& Failure() const { return failure_; }
    // The end of the server's log, for failure messages.
    std::string LogTail() const;

  private:
    bool MakeFolder();
    bool MakeCertificates();
    bool WriteConfiguration();
    bool Register(const ProsodyUser& user);
    bool WaitUntilListening(int timeout_ms);
    bool Fail(std::string reason);
    std::string Path(const char* name) const { return folder_ + "/" + name; }

    std::string folder_;
    uint16_t plain_port_ = 0;
    uint16_t tls_port_ = 0;
    ChildProcess process_;
    std::string failure_;
};

}  // namespace quillo::integration
