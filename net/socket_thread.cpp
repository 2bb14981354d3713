#include "net/socket_thread.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>

#include "net/socket_messages.h"
#include "net/tls/tls_client.h"
#include "net/worker_link.h"

namespace quillo::net {
namespace {

// kStopped is kept apart from the failures because the loop side asked for it and is sent no error
// message.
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
    // The cast drops fractions, so 1 is added to keep poll from ending early: 2.4 ms left become
    // 3. With less than one whole millisecond left the result is 0, and the callers test Passed
    // themselves.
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
    // Cleared before the stop flag is read: a poke raised after this stays raised and ends the
    // next wait, so no request is missed.
    if (ready.wake) link.ClearPoke();
    if (link.StopRequested()) return Outcome::kStopped;
    if (ready.failed) return Outcome::kFailed;
    // A poke without a stop counts as done too; the caller repeats its step and waits again if the
    // channel still asks for it.
    if (!ready.socket && !ready.wake && Passed(deadline)) return Outcome::kTimedOut;
    return Outcome::kDone;
}

Outcome ConnectTcp(WorkerLink& link) {
    // Set before the lookup so that its time counts: with a limit of 5000 ms and a lookup of 2000
    // ms, 3000 ms are left for connecting. The deadline does not cut the lookup itself short.
    const Deadline deadline = DeadlineIn(link.ConnectMs());
    os::Ipv4Address address;
    if (!os::ResolveHost(link.Host(), address))
        return Fail(link, FaultKind::kCouldNotConnect, FaultReason::kUnknownHost);
    // The lookup may have blocked for long and is not ended by a poke, so a stop is looked for
    // right after it.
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
        // Readiness only means that the attempt is over; the pending error tells whether it
        // succeeded. This is tested before the deadline, so a result that arrives just in time
        // still counts.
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
                // A certificate is judged by the name it was checked against, which is also the
                // name the user's trust in it is kept under.
                fault.host.Assign(StrView8::FromCString(
                    fault.kind == FaultKind::kCertificate ? link.TlsName() : link.Host()));
                fault.port = link.Port();
                link.SetFault(fault);
                return Outcome::kFailed;
            }
        }
    }
}

// What the queued output asks of the socket after a round of writing.
enum class WriteState { kIdle, kWantRead, kWantWrite, kFailed };

// Writes queued bytes until none are left or the socket takes no more. progressed: some were.
WriteState WriteQueued(WorkerLink& link, bool& progressed) {
    SendQueue& out = link.Outgoing();
    for (;;) {
        const std::string_view next = out.Front();
        if (next.empty()) return WriteState::kIdle;
        const StreamChannel::Result r = link.Channel().Write(next.data(), next.size());
        switch (r.kind) {
            case StreamChannel::Result::kBytes:
                // Only what the channel took is removed: after 400 of 1000 bytes, Front gives the
                // remaining 600 in the next round.
                out.Consumed(r.bytes);
                progressed = true;
                break;
            case StreamChannel::Result::kWantRead:
                return WriteState::kWantRead;
            case StreamChannel::Result::kWantWrite:
                return WriteState::kWantWrite;
            case StreamChannel::Result::kRefused:  // a TLS upgrade starts: written after it
                // Consumed was not called, so the refused bytes stay at the front of the queue.
                return WriteState::kIdle;
            default:
                return WriteState::kFailed;
        }
    }
}

// How long queued output has waited while the peer took none of it.
class StallWatch {
  public:
    explicit StallWatch(int limit_ms) : limit_ms_(limit_ms) {}
    // The wait allowed before the output counts as stuck: -1 without limit, 0 when it is stuck.
    int WaitMs(bool output_waits, bool progressed) {
        using std::chrono::steady_clock;
        if (!output_waits) {
            stalled_ = false;
            return -1;
        }
        const steady_clock::time_point now = steady_clock::now();
        // Progress restarts the clock. With a limit of 5000 ms the first call returns 5000, one
        // made 2000 ms later without progress 3000, and one with progress 5000 again.
        if (progressed || !stalled_) {
            stalled_ = true;
            since_ = now;
        }
        const int64_t waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - since_).count();
        return static_cast<int>(std::max<int64_t>(limit_ms_ - waited, 0));
    }

  private:
    const int64_t limit_ms_;
    bool stalled_ = false;
    std::chrono::steady_clock::time_point since_{};
};

// The loop side closed the connection: what it sent before goes out as far as the peer takes it
// in a short time.
void FlushOnClose(WorkerLink& link) {
    // One deadline covers the whole flush, so a peer that takes a few bytes at a time does not
    // prolong it with each round.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(WorkerLink::kFlushOnCloseMs);
    while (link.FlushBeforeStop()) {
        bool progressed = false;
        const WriteState output = WriteQueued(link, progressed);
        if (output == WriteState::kIdle || output == WriteState::kFailed) return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return;
        // Input is waited for only if the channel needs it to write; otherwise unread bytes would
        // end each wait at once.
        const os::Readiness ready =
            os::WaitSocket(link.SocketFd(), output == WriteState::kWantRead,
                           output == WriteState::kWantWrite, link.WakeFd(), static_cast<int>(left));
        if (ready.wake) link.ClearPoke();
        if (ready.failed) return;
    }
}

// Writes what the loop side queued and posts what it received; returns when the stream ends,
// fails, or the loop side stops it.
void Exchange(WorkerLink& link) {
    std::unique_ptr<ReceivedChunk> chunk;
    StallWatch stall(link.Limits().stall_ms);
    bool write_ended = false;
    for (;;) {
        if (link.StopRequested()) {
            FlushOnClose(link);
            return;
        }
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
        bool progressed = false;
        const WriteState output = WriteQueued(link, progressed);
        if (output == WriteState::kFailed) {
            if (!link.StopRequested()) link.Post(kSocketError, kSocketSendFailed);
            return;
        }
        if (output == WriteState::kIdle && !write_ended && link.EndAfterFlush()) {
            os::ShutdownWrite(link.SocketFd());
            write_ended = true;
        }
        bool want_read = output == WriteState::kWantRead;
        bool want_write = output == WriteState::kWantWrite;
        if (link.InboxHasRoom()) {
            if (!chunk)
                chunk = std::make_unique_for_overwrite<ReceivedChunk>();  // read into at once
            const StreamChannel::Result r =
                link.Channel().Read(chunk->bytes.data(), ReceivedChunk::kCapacity);
            switch (r.kind) {
                case StreamChannel::Result::kBytes:
                    if (link.QuickAck()) os::QuickAck(link.SocketFd());
                    chunk->length = static_cast<int32_t>(r.bytes);
                    chunk = link.PostChunk(std::move(chunk), r.tls);
                    continue;
                case StreamChannel::Result::kWantRead:
                    want_read = true;
                    break;
                case StreamChannel::Result::kWantWrite:
                    want_write = true;  // TLS: a read that must write first
                    break;
                case StreamChannel::Result::kEnd:
                    link.Post(kSocketPeerClosed);
                    return;
                default:
                    if (!link.StopRequested()) link.Post(kSocketError, kSocketReceiveFailed);
                    return;
            }
        }
        const int wait_ms = stall.WaitMs(output != WriteState::kIdle, progressed);
        if (wait_ms == 0) {
            link.Post(kSocketError, kSocketSendStalled);
            return;
        }
        const os::Readiness ready =
            os::WaitSocket(link.SocketFd(), want_read, want_write, link.WakeFd(), wait_ms);
        if (ready.wake) link.ClearPoke();
        if (ready.failed && !link.StopRequested()) {
            link.Post(kSocketError, kSocketReceiveFailed);
            return;
        }
    }
}

// One target: the TCP connection, and for direct TLS the handshake on it.
Outcome Attempt(WorkerLink& link, const ConnectTarget& target, bool first) {
    if (!first && !link.RenewSocket())
        return link.StopRequested() ? Outcome::kStopped
                                    : Fail(link, FaultKind::kCouldNotConnect, FaultReason::kOther);
    link.Aim(target.host, target.port);
    // The first attempt of a single secure target has its session from the loop thread.
    if (target.direct_tls && link.Channel().CurrentMode() == StreamChannel::Mode::kPlain) {
        SslPtr session = NewClientTlsSession(link.TlsName());
        if (!session) return Fail(link, FaultKind::kCouldNotConnect, FaultReason::kOther);
        link.Channel().BeginTls(std::move(session));
    }
    Outcome outcome = ConnectTcp(link);
    if (outcome == Outcome::kDone &&
        link.Channel().CurrentMode() == StreamChannel::Mode::kHandshaking)
        outcome = Handshake(link);
    return outcome;
}

// Tries the targets in turn until one connects. When all fail, the fault kept for the loop side
// is the last one, unless a certificate was rejected on the way: that says most about the server
// the user meant, and only it can be trusted by the user.
Outcome ConnectSomeTarget(WorkerLink& link) {
    const std::vector<ConnectTarget> targets =
        link.PlanTargets(link.Channel().CurrentMode() == StreamChannel::Mode::kHandshaking);
    if (link.StopRequested()) return Outcome::kStopped;
    if (targets.empty()) return Fail(link, FaultKind::kCouldNotConnect, FaultReason::kUnknownHost);
    ConnectionFault kept;
    for (size_t i = 0; i < targets.size(); ++i) {
        const Outcome outcome = Attempt(link, targets[i], i == 0);
        if (outcome == Outcome::kDone || outcome == Outcome::kStopped) return outcome;
        const ConnectionFault fault = link.TakeFault();
        if (kept.kind != FaultKind::kCertificate) kept = fault;
    }
    link.SetFault(kept);
    return Outcome::kFailed;
}

}  // namespace

void RunSocketThread(const std::shared_ptr<WorkerLink>& link) {
    const Outcome outcome = ConnectSomeTarget(*link);
    if (outcome == Outcome::kFailed || outcome == Outcome::kTimedOut)
        link->Post(kSocketError, kSocketConnectFailed);
    if (outcome == Outcome::kDone) {
        link->Post(kSocketConnected);
        Exchange(*link);
    }
    link->MarkFinished();
}

}  // namespace quillo::net
