// The few operating-system calls the socket worker needs: IPv4 TCP sockets, name lookup, poll and
// a wake-up event. Kept here so that the rest of net/ sees no system headers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/connection_fault.h"

namespace quillo::net::os {

// An IPv4 address in network byte order.
struct Ipv4Address {
    uint32_t network_order = 0;
    // The four bytes as they go on the wire (and as certificates hold them).
    void Bytes(unsigned char out[4]) const;
};

// A dotted address in any of the classic forms ("127.0.0.1", "0177.0.0.1", "127.1").
bool ParseDottedAddress(const char* text, Ipv4Address& address);
// A dotted address as is, otherwise the first IPv4 address of a host-name lookup (which may block).
bool ResolveHost(const char* host, Ipv4Address& address);

// An owned socket or event descriptor; closed on destruction.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Fd() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// A non-blocking IPv4 stream socket; invalid when it cannot be created.
Descriptor NewTcpSocket();

enum class ConnectStart { kConnected, kInProgress, kFailed };
// error, when given, receives the system's error number of a failed start.
ConnectStart StartConnect(int fd, Ipv4Address address, uint16_t port, int* error = nullptr);
// What a connect error number means to the user.
FaultReason ConnectErrorReason(int error);
// The socket's pending error (0 when none).
int PendingError(int fd);
// Ends both directions, which also wakes a poll on the socket.
void ShutdownBoth(int fd);
// Ends our direction after the bytes already sent: the peer reads the end of the stream.
void ShutdownWrite(int fd);

// The result of a receive or send: a byte count, the peer's end of stream, a call that would
// block, or a failure.
struct IoResult {
    enum Kind { kBytes, kEnd, kWouldBlock, kFailed } kind;
    size_t bytes;
};
IoResult Receive(int fd, char* buffer, size_t capacity);
IoResult SendSome(int fd, const char* bytes, size_t length);

// An event that a poll can wait for, raised from any thread.
class WakeEvent {
  public:
    WakeEvent();
    bool Valid() const { return fd_.Valid(); }
    int Fd() const { return fd_.Fd(); }
    void Raise();
    // Consumes the raised state.
    void Clear();

  private:
    Descriptor fd_;
};

struct Readiness {
    bool socket = false;  // the socket is ready for what was asked, or has an error or hang-up
    bool wake = false;    // the wake event was raised
    bool failed = false;  // poll itself failed
};
// Waits for the socket to become readable or writable, or for the wake event (wake_fd < 0: none).
// timeout_ms < 0 waits without limit.
Readiness WaitReady(int socket_fd, bool for_write, int wake_fd, int timeout_ms);
// Waits for what is wanted of the socket (either, both, or neither: then only the wake event or
// the timeout end the wait), or for the wake event. timeout_ms < 0 waits without limit.
Readiness WaitSocket(int socket_fd, bool want_read, bool want_write, int wake_fd, int timeout_ms);

// Sends the ACK for what was read at once instead of delaying it (the kernel falls back to
// delayed ACKs by itself, so this is asked for after every read that wants it).
void QuickAck(int fd);

}  // namespace quillo::net::os
