// The network side of an HTTP request: a TLS connection to the request's endpoint (bytes arrive
// one by one), the GET request written on it, and the connection's events passed to the owner.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/session/connection_listener.h"
#include "core/text/str.h"
#include "net/connection.h"
#include "platform/main_loop.h"

namespace quillo::net {

// The transport's events, implemented by HttpRequest.
class HttpTransportOwner {
  public:
    virtual ~HttpTransportOwner() = default;
    virtual void OnTransportByte(uint8_t byte) = 0;
    virtual void OnTransportConnected() = 0;
    // The connection ended (closed by the server, lost, or never established); told once per
    // Connect, and not after Close.
    virtual void OnTransportEnded() = 0;
    // Why the connection failed, when it can tell (net/connection.h); comes just before
    // OnTransportEnded.
    virtual void OnTransportFault(const ConnectionFault& fault) = 0;
};

class HttpsTransport final : public ConnectionListener, private platform::LoopTarget {
  public:
    static constexpr int32_t kHostCapacity = 255;
    static constexpr int32_t kRequestCapacity = 600;

    HttpsTransport(HttpTransportOwner& owner, platform::MainLoop& loop);
    ~HttpsTransport() override;
    HttpsTransport(const HttpsTransport&) = delete;
    HttpsTransport& operator=(const HttpsTransport&) = delete;

    void SetPort(int32_t port) { port_ = port; }
    // At most kHostCapacity characters; each is narrowed to its low byte for the connection.
    void SetHost(StrView16 host) { host_.Assign(host); }
    StrView16 Host() const { return host_; }
    int32_t Port() const { return port_; }

    // Replaces any current connection by a new TLS connection to the endpoint.
    void Connect();
    // Ends the current connection; the owner is not told.
    void Close();
    // Writes "GET " path " HTTP/1.1" CR LF and the header block as it is. Nothing is written,
    // and false returned, while not connected or when the request would exceed kRequestCapacity.
    bool SendRequest(StrView8 path, StrView8 headers);
    bool IsConnected() const { return !not_connected_; }

  private:
    void OnByte(uint8_t byte) override;
    void OnClosed(int32_t reason) override;
    void OnFault(const ConnectionFault& fault) override;
    void OnConnected() override;
    void OnLoopMessage(const platform::LoopMessage& message) override;

    HttpTransportOwner& owner_;
    platform::MainLoop& loop_;
    StrBuf16<kHostCapacity> host_;
    int32_t port_ = 443;
    std::unique_ptr<Connection> current_;
    // Replaced connections may be on the stack (a redirect is decided inside their events); they
    // are destroyed from the loop once those calls have returned.
    std::vector<std::unique_ptr<Connection>> retired_;
    uintptr_t attempt_ = 0;
    bool not_connected_ = true;
    bool active_ = false;
};

}  // namespace quillo::net
