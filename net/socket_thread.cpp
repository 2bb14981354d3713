#include "net/socket_thread.h"

#include <chrono>
#include <optional>

#include "net/socket_messages.h"
#include "net/worker_link.h"

namespace quillo::net {
namespace {

enum class Outcome { kDone, kStopped, kFailed, kTimedOut };

using SteadyClock = std::chrono::steady_clock;
using Deadline = std::optional<SteadyClock::time_point>;

Deadline DeadlineIn(int32_t ms) {
    if (ms < 0) return std::nullopt;
    return SteadyClock::now() + std::chrono::milliseconds(ms);
}

// The poll timeout that ends at the deadline: -1 without one, 0 once it has passed.
int MsLeft(const Deadline& deadline) {
    if (!deadline) return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - SteadyClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) + 1 : 0;
}

bool Passed(const Deadline& deadline) { return deadline && SteadyClock::now() >= *deadline; }

// Records why the attempt failed and returns the failure.
Outcome Fail(WorkerLink& link, FaultKind kind, FaultReason reason = FaultReason::kNone) {
    ConnectionFault fault;
    fault.kind = kind;
    fault.reason = reason;
    fault.host.Assign(StrView8::FromCString(link.Host()));
    fault.port = link.Port();
    link.SetFault(fault);
    return kind == FaultKind::kConnectTimedOut || kind == FaultKind::kTlsTimedOut
               ? Outcome::kTimedOut
               : Outcome::kFailed;
}

// Waits for the socket (or a poke) as the channel asked, until the deadline. kStopped when the
// loop side stopped us.
Outcome WaitForChannel(WorkerLink& link, StreamChannel::Result::Kind want,
                       const Deadline& deadline = std::nullopt) {
    const os::Readiness ready =
        os::WaitReady(link.SocketFd(), want == StreamChannel::Result::kWantWrite, link.WakeFd(),
                      MsLeft(deadline));
    if (ready.wake) link.ClearPoke();
    if (link.StopRequested()) return Outcome::kStopped;
    if (ready.failed) return Outcome::kFailed;
    if (!ready.socket && !ready.wake && Passed(deadline)) return Outcome::kTimedOut;
    return Outcome::kDone;
}

Outcome ConnectTcp(WorkerLink& link) {
    const Deadline deadline = DeadlineIn(link.ConnectMs());
    os::Ipv4Address address;
    if (!os::ResolveHost(link.Host(), address))
        return Fail(link, FaultKind::kCouldNotConnect, FaultReason::kUnknownHost);
    if (link.StopRequested()) return Outcome::kStopped;
    int error = 0;
    switch (os::StartConnect(link.SocketFd(), address, link.Port(), &error)) {
        case os::ConnectStart::kConnected:
            return Outcome::kDone;
        case os::ConnectStart::kFailed:
            return Fail(link, FaultKind::kCouldNotConnect, os::ConnectErrorReason(error));
        case os::ConnectStart::kInProgress:
            break;
    }
    for (;;) {
        const os::Readiness ready =
            os::WaitReady(link.SocketFd(), true, link.WakeFd(), MsLeft(deadline));
        if (ready.wake) link.ClearPoke();
        if (link.StopRequested()) return Outcome::kStopped;
        if (ready.failed) return Fail(link, FaultKind::kCouldNotConnect, FaultReason::kOther);
        if (ready.socket) {
            error = os::PendingError(link.SocketFd());
            if (error == 0) return Outcome::kDone;
            return Fail(link, FaultKind::kCouldNotConnect, os::ConnectErrorReason(error));
        }
        if (Passed(deadline)) return Fail(link, FaultKind::kConnectTimedOut);
    }
}

Outcome Handshake(WorkerLink& link) {
    const Deadline deadline = DeadlineIn(link.TlsMs());
    for (;;) {
        const StreamChannel::Result step = link.Channel().Handshake();
        switch (step.kind) {
            case StreamChannel::Result::kBytes:
                return Outcome::kDone;
            case StreamChannel::Result::kWantRead:
            case StreamChannel::Result::kWantWrite: {
                const Outcome waited = WaitForChannel(link, step.kind, deadline);
                if (waited == Outcome::kTimedOut) return Fail(link, FaultKind::kTlsTimedOut);
                if (waited != Outcome::kDone) return waited;
                break;
            }
            default: {
                if (link.StopRequested()) return Outcome::kStopped;
                ConnectionFault fault = link.Channel().HandshakeFault();
                fault.host.Assign(StrView8::FromCString(link.Host()));
                fault.port = link.Port();
                link.SetFault(fault);
                return Outcome::kFailed;
            }
        }
    }
}

// Posts what it received; returns when the stream ends, fails, or the loop side stops it.
void Receive(WorkerLink& link) {
    std::unique_ptr<ReceivedChunk> chunk;
    for (;;) {
        if (link.StopRequested()) return;
        if (link.Channel().CurrentMode() == StreamChannel::Mode::kHandshaking) {
            // StartTls from the loop thread.
            const Outcome upgraded = Handshake(link);
            if (upgraded == Outcome::kStopped) return;
            if (upgraded != Outcome::kDone) {
                link.Post(kSocketError, kSocketConnectFailed);
                return;
            }
            link.Post(kSocketConnected);
            continue;
        }
        if (!chunk) chunk = std::make_unique<ReceivedChunk>();
        const StreamChannel::Result r =
            link.Channel().Read(chunk->bytes.data(), ReceivedChunk::kCapacity);
        switch (r.kind) {
            case StreamChannel::Result::kBytes:
                chunk->length = static_cast<int32_t>(r.bytes);
                link.PostChunk(std::move(chunk), r.tls);
                break;
            case StreamChannel::Result::kWantRead:
            case StreamChannel::Result::kWantWrite: {
                const Outcome waited = WaitForChannel(link, r.kind);
                if (waited == Outcome::kStopped) return;
                if (waited == Outcome::kFailed) {
                    link.Post(kSocketError, kSocketReceiveFailed);
                    return;
                }
                break;
            }
            case StreamChannel::Result::kEnd:
                link.Post(kSocketPeerClosed);
                return;
            default:
                if (!link.StopRequested()) link.Post(kSocketError, kSocketReceiveFailed);
                return;
        }
    }
}

}  // namespace

void RunSocketThread(std::shared_ptr<WorkerLink> link) {
    Outcome outcome = ConnectTcp(*link);
    if (outcome == Outcome::kDone &&
        link->Channel().CurrentMode() == StreamChannel::Mode::kHandshaking)
        outcome = Handshake(*link);
    if (outcome == Outcome::kFailed || outcome == Outcome::kTimedOut)
        link->Post(kSocketError, kSocketConnectFailed);
    if (outcome == Outcome::kDone) {
        link->Post(kSocketConnected);
        Receive(*link);
    }
    link->MarkFinished();
}

}  // namespace quillo::net
