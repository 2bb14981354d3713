// One TCP connection of a session, optionally secured with TLS. All calls and all listener
// events happen on the loop thread; a worker thread connects and receives.
//
// chunk_size 0 delivers received bytes one by one (OnByte); n > 0 delivers pieces of at most n
// bytes (OnChunk). Every attempt that Connect starts ends in exactly one OnClosed unless
// Disconnect (or destruction) ends it first: 2 when the peer closed the stream in order, 4 for
// every error (resolve, connect, TLS, receive, send, loss of the data connection).
//
// TLS checks the server against the system's trust store (SSL_CERT_FILE is honoured) and the name
// given to SetTlsName, or else the host name (or, for a dotted address, the IP address) given to
// SetHost, and sends the name (SNI).
// A server that fails the checks fails the connection like any connect error. Before an
// OnClosed(4) the listener hears why (OnFault) when the connection can tell: could not connect
// and why, a connect or TLS deadline passed (net/connection_deadlines.h), the handshake was
// dropped, the certificate failed its check, or the peer let the send queue fill or stall
// (SetSendLimits).
#pragma once

#include <chrono>
#include <cstdint>
#include <utility>

#include "core/session/connection_listener.h"
#include "core/text/str.h"
#include "net/connect_target.h"
#include "net/socket_worker.h"
#include "platform/main_loop.h"

namespace quillo::net {

class DataConnection;
DataConnection& DefaultDataConnection();

class Connection {
  public:
    enum State : int32_t { kIdle = 0, kConnecting = 1, kConnected = 3 };

    Connection(ConnectionListener& listener, int32_t chunk_size,
               platform::MainLoop& loop = platform::DefaultLoop(),
               DataConnection& data = DefaultDataConnection());
    // Closes; messages still queued for it are never delivered.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Configuration for the next Connect. The host is kept up to 128 bytes; one of 100 bytes or
    // more makes the connection fail to resolve.
    void SetHost(StrView8 host);
    void SetPort(int32_t port);
    void SetSecure(bool secure = true);
    // The name TLS checks the server's certificate against and sends (SNI), whatever host is
    // connected to; empty (the default): the host. Kept up to 128 bytes, like the host.
    void SetTlsName(StrView8 name);
    // When set, the next Connect tries the planner's targets in turn (found on the worker thread)
    // in place of host, port and secure, until one connects; the failure of the last one, or a
    // rejected certificate met on the way, is what the listener hears. Empty: host and port.
    void SetPlanner(ConnectPlanner planner) { planner_ = std::move(planner); }
    // How much may wait to be written and how long the peer may take none of it (tests shorten
    // the wait).
    void SetSendLimits(SendLimits limits) { send_limits_ = limits; }

    // Starts connecting (an attempt in progress is replaced). False only when no socket or TLS
    // session could be made; everything else is reported through the listener.
    bool Connect();
    // Ends the attempt without telling the listener.
    void Disconnect();
    // Queues the bytes for writing, in order, and returns at once with their count. 0 when
    // nothing can be sent: not connected (an attempt in progress then fails with OnClosed(4)),
    // an earlier send failure, more waiting than the send limit allows (OnClosed(4) follows), or
    // a TLS upgrade still in progress (nothing is sent, nothing follows). A peer that takes none
    // of the waiting bytes for the limit's time also ends the connection with OnClosed(4).
    int32_t Send(StrView8 bytes);
    // The last bytes of the stream: sent, then our direction ends and the call waits (at most
    // until the deadline) for the peer to end its own. The caller closes the connection next.
    int32_t SendLast(StrView8 bytes, std::chrono::steady_clock::time_point deadline) {
        return worker_.SendLast(bytes, deadline);
    }
    // The login exchange is over. Until then every read is acknowledged at once, so that the
    // server's next answer is not held up by a delayed ACK.
    void EndLoginExchange() { worker_.EndLoginExchange(); }
    bool IsConnected() const { return state_ == kConnected; }
    // Connected, and the stream is under TLS (from the first byte or after StartTls).
    bool IsEncrypted() const { return worker_.Encrypted(); }
    // Received bytes not yet delivered to the listener (for tests and benchmarks).
    size_t BytesWaiting() const { return worker_.BytesWaiting(); }
    int32_t CurrentState() const { return state_; }

    // Upgrades the established plain stream to TLS in place (STARTTLS), with the same checks as
    // SetSecure. Bytes received in the clear after this call are dropped. On success the listener
    // gets OnConnected again once the TLS session is up; a failed handshake gives OnClosed(4).
    // Until then Send sends nothing. False (nothing changes) when not connected, already secure,
    // or no TLS session could be made.
    bool StartTls();
    // The TLS session's channel-binding data of that type ("tls-exporter",
    // "tls-server-end-point"); false when the connection is not secured or cannot give it.
    bool ChannelBinding(StrView8 type, EditStr8& out) const {
        return worker_.ChannelBinding(type, out);
    }

    // For the socket worker.
    ConnectionListener& Listener() { return listener_; }
    int32_t ChunkSize() const { return chunk_size_; }
    void HandleConnected();
    void HandleClosed(int32_t reason);
    void HandleFault(const ConnectionFault& fault) { listener_.OnFault(fault); }

  private:
    ConnectionListener& listener_;
    const int32_t chunk_size_;
    StrBuf8<128> host_;
    StrBuf8<128> tls_name_;
    ConnectPlanner planner_;
    int32_t port_ = 0;
    bool secure_ = false;
    SendLimits send_limits_;
    int32_t state_ = kIdle;
    SocketWorker worker_;
};

}  // namespace quillo::net
