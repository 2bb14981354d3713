/*
 * Sets up a private Prosody in a temporary folder, runs it as a child process and reads its log
 * back for the tests. Start takes its steps in a fixed order, each using what earlier ones left
 * behind: folder, certificates, ports, configuration, accounts, process, and last the wait for
 * both ports. The steps share folder_, from which Path builds file names, and report through Fail,
 * so false travels up to the caller with the reason in failure_. CountLogLines and LogTail read
 * the files afresh on each call, and Stop ends the process before it deletes the folder.
 */
#include "tests/integration/prosody_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillo::integration {
namespace {

// A port that is free now: bound with port 0, read back, released.
uint16_t FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    // If either call fails, port keeps its 0, which Start reports as no free ports.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// Makes a full connection and drops it at once: all that counts is whether something listens on
// the port.
bool Accepts(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// A Lua string literal.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Without the added backslash a quote would end the literal early: say "hi" comes out as
        // "say \"hi\"".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

ProsodyServer::~ProsodyServer() { Stop(); }

// Keeps the first reason only, since later failures tend to follow from it. The result is false in
// both cases, so a step can fail with a single return statement.
bool ProsodyServer::Fail(std::string reason) {
    if (failure_.empty()) failure_ = std::move(reason);
    return false;
}

bool ProsodyServer::Start(const std::vector<ProsodyUser>& users) {
    if (!MakeFolder() || !MakeCertificates()) return false;
    plain_port_ = FreePort();
    tls_port_ = FreePort();
    // The first port is already released when the second is asked for, so the system may give the
    // same number twice.
    if (plain_port_ == 0 || tls_port_ == 0 || plain_port_ == tls_port_)
        return Fail("no free ports");
    if (!WriteConfiguration()) return false;
    // prosodyctl reads the configuration to find the data folder, so the accounts can only be made
    // once the file is written. They are in place before the server starts.
    for (const ProsodyUser& user : users)
        if (!Register(user)) return false;
    // With -F the server stays in the foreground as our own child, so WaitUntilListening can
    // notice its end and Stop can end it.
    if (!process_.Start({"prosody", "--config", Path("prosody.cfg.lua"), "-F"},
                        Path("prosody.out")))
        return Fail("prosody could not be started");
    return WaitUntilListening(20000);
}

void ProsodyServer::Stop() {
    process_.Stop();
    if (!folder_.empty()) {
        // The overload with an error code reports a failed removal there instead of throwing,
        // which matters because the destructor runs this too.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        // An empty folder_ marks the cleanup as done, so the destructor after an explicit Stop
        // deletes nothing more.
        folder_.clear();
    }
}

bool ProsodyServer::MakeFolder() {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    // folder_ is set only on success, and so Stop removes only a folder created here.
    char path[] = "/tmp/quillo-prosody-XXXXXX";
    if (mkdtemp(path) == nullptr) return Fail("no temporary folder");
    folder_ = path;
    std::error_code error;
    std::filesystem::create_directory(Path("data"), error);
    return !error || Fail("no data folder");
}

bool ProsodyServer::MakeCertificates() {
    {
        // The inner block closes the stream, which flushes the file before openssl reads it
        // through -extfile.
        std::ofstream ext(Path("server.ext"));
        ext << "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
               "extendedKeyUsage=serverAuth\n"
               "subjectAltName=DNS:localhost,DNS:legacy.localhost,IP:127.0.0.1\n";
        if (!ext) return Fail("cannot write the certificate extensions");
    }
    // The order matters: first the self-signed authority, then the server's key and signing
    // request, then the server certificate, which the authority's key signs from that request.
    const std::vector<std::vector<std::string>> steps = {
        {"openssl",
         "req",
         "-x509",
         "-newkey",
         "ec",
         "-pkeyopt",
         "ec_paramgen_curve:prime256v1",
         "-nodes",
         "-keyout",
         Path("ca.key"),
         "-out",
         Path("ca.crt"),
         "-days",
         "2",
         "-subj",
         "/CN=Quillo integration test authority",
         "-addext",
         "basicConstraints=critical,CA:TRUE",
         "-addext",
         "keyUsage=critical,keyCertSign,cRLSign"},
        {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", Path("server.key"), "-out", Path("server.csr"), "-subj", "/CN=localhost"},
        {"openssl", "x509", "-req", "-in", Path("server.csr"), "-CA", Path("ca.crt"), "-CAkey",
         Path("ca.key"), "-CAcreateserial", "-out", Path("server.crt"), "-days", "2", "-extfile",
         Path("server.ext")},
    };
    for (const auto& step : steps) {
        const RunResult r = RunProgram(step);
        if (!r.finished || r.exit_code != 0) return Fail("openssl failed: " + r.output);
    }
    // Every TLS client of this process trusts the authority from its first use on.
    setenv("SSL_CERT_FILE", Path("ca.crt").c_str(), 1);
    return true;
}

bool ProsodyServer::WriteConfiguration() {
    // One table serves the direct TLS port, the global default and both hosts, so a client gets
    // the same certificate whichever way it connects.
    const std::string tls = "{ certificate = " + Quoted(Path("server.crt")) +
                            ", key = " + Quoted(Path("server.key")) + " }";
    std::ofstream config(Path("prosody.cfg.lua"));
    // The ports are written as plain numbers, so both must be chosen before this runs. The log
    // goes at debug level to the file that CountLogLines searches.
    config << "-- Written by the Quillo integration tests; lives only as long as the test run.\n"
           << "run_as_root = true\n"
           << "pidfile = " << Quoted(Path("prosody.pid")) << "\n"
           << "data_path = " << Quoted(Path("data")) << "\n"
           << "log = { { levels = { min = \"debug\" }, to = \"file\", filename = "
           << Quoted(Path("prosody.log")) << " } }\n"
           << "interfaces = { \"127.0.0.1\" }\n"
           << "c2s_ports = { " << plain_port_ << " }\n"
           << "c2s_direct_tls_ports = { " << tls_port_ << " }\n"
           << "c2s_direct_tls_ssl = " << tls << "\n"
           << "ssl = " << tls << "\n"
           << "s2s_ports = { }\n"
           // Two sessions of one user that ask for the same resource both stay (the second gets
           // another resource), as the carbons tests need.
           << "conflict_resolve = \"random\"\n"
           // Room for a flood of messages to a user whose connection was cut.
           << "smacks_max_queue_size = 2000\n"
           << "modules_disabled = { \"s2s\", \"s2s_auth_certs\", \"offline\" }\n"
           // The modules of Prosody's own example configuration that a client login needs, and
           // stream management and carbons, both part of Debian's Prosody.
           << "modules_enabled = { \"roster\", \"saslauth\", \"tls\", \"disco\", \"ping\", "
              "\"carbons\", \"smacks\" }\n"
           << "VirtualHost \"" << kDomain << "\"\n"
           << "    ssl = " << tls
           << "\n"
           // Its users' keys are kept for SCRAM-SHA-256, which it then offers.
           << "    password_hash = \"SHA-256\"\n"
           << "VirtualHost \"" << kLegacyDomain << "\"\n"
           << "    ssl = " << tls << "\n"
           << "    modules_enabled = { \"legacyauth\" }\n";
    return config ? true : Fail("cannot write the configuration");
}

bool ProsodyServer::Register(const ProsodyUser& user) {
    const RunResult r = RunProgram({"prosodyctl", "--config", Path("prosody.cfg.lua"), "register",
                                    user.name, user.domain, user.password});
    if (!r.finished || r.exit_code != 0)
        return Fail("prosodyctl register " + user.name + ": " + r.output);
    return true;
}

bool ProsodyServer::WaitUntilListening(int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        // Both ports must answer in the same round, as tests may use either one as soon as Start
        // returns.
        if (Accepts(plain_port_) && Accepts(tls_port_)) return true;
        // Waiting for the program to end doubles as the pause between two tries.
        if (process_.WaitForExit(50)) return Fail("prosody ended at start: " + LogTail());
    }
    return Fail("prosody did not listen within " + std::to_string(timeout_ms) +
                " ms: " + LogTail());
}

// Counts from the beginning of the log, so a test that wants only new lines subtracts an earlier
// count. The pieces may stand anywhere in the line and in any order; an empty list matches every
// line, and a log that cannot be opened gives 0.
int ProsodyServer::CountLogLines(const std::vector<std::string>& pieces) const {
    std::ifstream in(Path("prosody.log"));
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        bool all = true;
        for (const std::string& piece : pieces) all = all && line.find(piece) != std::string::npos;
        if (all) ++count;
    }
    return count;
}

std::string ProsodyServer::LogTail() const {
    std::string text;
    for (const char* name : {"prosody.out", "prosody.log"}) {
        std::ifstream in(Path(name));
        std::stringstream content;
        // A missing or empty file inserts nothing, so the text holds just its heading.
        content << in.rdbuf();
        const std::string all = content.str();
        // Keeps the last 4000 bytes of each file: of 4500 bytes the first 500 are dropped, even if
        // that cuts a line in two.
        text += std::string("--- ") + name + "\n" +
                (all.size() > 4000 ? all.substr(all.size() - 4000) : all);
    }
    return text;
}

}  // namespace quillo::integration
