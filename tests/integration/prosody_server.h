// A real Prosody for the integration tests, started by the test program itself: its own
// configuration, data and certificates in a fresh temporary folder, listening on 127.0.0.1 only,
// on free ports chosen at run time. Its security is Prosody's default: encryption is required,
// the client port offers STARTTLS, and no login is taken on an unencrypted stream. The other
// port is direct TLS. The certificate (for localhost, legacy.localhost and 127.0.0.1) comes from
// a test authority that this process trusts through SSL_CERT_FILE.
//
// Two hosts: "localhost" as Prosody comes (SASL only), and "legacy.localhost", which also has
// the legacy jabber:iq:auth login (mod_legacyauth; offered on encrypted streams only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/integration/child_process.h"

namespace quillo::integration {

struct ProsodyUser {
    std::string name;
    std::string password;
    std::string domain = "localhost";
};

class ProsodyServer {
  public:
    static constexpr const char* kDomain = "localhost";
    static constexpr const char* kLegacyDomain = "legacy.localhost";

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
    // How many lines of the server's log hold every one of the pieces. The log has a line for
    // every element the server receives and sends ("Sending[...]: <iq id='...' ...>").
    int CountLogLines(const std::vector<std::string>& pieces) const;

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
