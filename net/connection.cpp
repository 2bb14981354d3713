/*
 * Keeps the settings and the state of one connection and leaves the socket and TLS work to its
 * SocketWorker. Connect passes the stored settings to the worker as one spec, so a setter called
 * later takes effect at the next Connect. The worker reports back through HandleConnected and
 * HandleClosed, which update the state before they call the listener.
 */
#include "net/connection.h"

#include "net/data_connection.h"

namespace quillo::net {

Connection::Connection(ConnectionListener& listener, int32_t chunk_size, platform::MainLoop& loop,
                       DataConnection& data)
    : listener_(listener), chunk_size_(chunk_size), worker_(*this, loop, data) {}

Connection::~Connection() { Disconnect(); }

void Connection::SetHost(StrView8 host) { host_.Assign(host); }

void Connection::SetPort(int32_t port) { port_ = port; }

void Connection::SetSecure(bool secure) { secure_ = secure; }

void Connection::SetTlsName(StrView8 name) { tls_name_.Assign(name); }

bool Connection::Connect() {
    Disconnect();
    const ConnectSpec spec{.host = host_,
                           .port = port_,
                           .secure = secure_,
                           .tls_name = tls_name_,
                           .planner = planner_,
                           .limits = send_limits_};
    if (!worker_.Start(spec)) return false;
    state_ = kConnecting;
    return true;
}

void Connection::Disconnect() {
    if (state_ == kIdle && worker_.State() == SocketWorker::kIdle) return;
    worker_.Close();
    state_ = kIdle;
}

int32_t Connection::Send(StrView8 bytes) { return worker_.Send(bytes); }

bool Connection::StartTls() { return worker_.StartTls(); }

void Connection::HandleConnected() {
    state_ = kConnected;
    listener_.OnConnected();
}

void Connection::HandleClosed(int32_t reason) {
    // Ends the attempt before the listener hears of it, so that a Connect made inside OnClosed is
    // not undone afterwards.
    Disconnect();
    listener_.OnClosed(reason);
}

}  // namespace quillo::net
