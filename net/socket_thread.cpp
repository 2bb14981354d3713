#include "net/socket_thread.h"

#include "net/socket_messages.h"
#include "net/worker_link.h"

namespace quillo::net {
namespace {

enum class Outcome { kDone, kStopped, kFailed };

// Waits for the socket (or a poke) as the channel asked. kStopped when the loop side stopped us.
Outcome WaitForChannel(WorkerLink& link, StreamChannel::Result::Kind want) {
    const os::Readiness ready = os::WaitReady(
        link.SocketFd(), want == StreamChannel::Result::kWantWrite, link.WakeFd(), -1);
    if (ready.wake) link.ClearPoke();
    if (link.StopRequested()) return Outcome::kStopped;
    return ready.failed ? Outcome::kFailed : Outcome::kDone;
}

Outcome ConnectTcp(WorkerLink& link) {
    os::Ipv4Address address;
    if (!os::ResolveHost(link.Host(), address)) return Outcome::kFailed;
    if (link.StopRequested()) return Outcome::kStopped;
    switch (os::StartConnect(link.SocketFd(), address, link.Port())) {
        case os::ConnectStart::kConnected:
            return Outcome::kDone;
        case os::ConnectStart::kFailed:
            return Outcome::kFailed;
        case os::ConnectStart::kInProgress:
            break;
    }
    for (;;) {
        const os::Readiness ready = os::WaitReady(link.SocketFd(), true, link.WakeFd(), -1);
        if (ready.wake) link.ClearPoke();
        if (link.StopRequested()) return Outcome::kStopped;
        if (ready.failed) return Outcome::kFailed;
        if (ready.socket)
            return os::PendingError(link.SocketFd()) == 0 ? Outcome::kDone : Outcome::kFailed;
    }
}

Outcome Handshake(WorkerLink& link) {
    for (;;) {
        const StreamChannel::Result step = link.Channel().Handshake();
        switch (step.kind) {
            case StreamChannel::Result::kBytes:
                return Outcome::kDone;
            case StreamChannel::Result::kWantRead:
            case StreamChannel::Result::kWantWrite: {
                const Outcome waited = WaitForChannel(link, step.kind);
                if (waited != Outcome::kDone) return waited;
                break;
            }
            default:
                return link.StopRequested() ? Outcome::kStopped : Outcome::kFailed;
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
            if (upgraded == Outcome::kFailed) {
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
    if (outcome == Outcome::kFailed) link->Post(kSocketError, kSocketConnectFailed);
    if (outcome == Outcome::kDone) {
        link->Post(kSocketConnected);
        Receive(*link);
    }
    link->MarkFinished();
}

}  // namespace quillo::net
