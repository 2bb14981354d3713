/*
 * Runs one connection attempt at a time for a Connection from the loop thread, while a second
 * thread does the blocking work. Start makes the socket, the link and, when asked, a TLS session,
 * then launches the thread or parks the worker in the registry's waiting list. Results come back
 * as loop messages to OnMessage, which moves state_ on, tells the owner and drains received chunks
 * to the listener. A listener call may close, restart or destroy the worker, so the delivery path
 * checks again after each one.
 */
#include "net/socket_worker.h"

#include <chrono>
#include <cstring>

#include "net/connection.h"
#include "net/data_connection.h"
#include "net/posix/socket_ops.h"
#include "net/socket_dispatcher.h"
#include "net/socket_registry.h"
#include "net/socket_thread.h"
#include "net/tls/tls_client.h"
#include "net/worker_link.h"

namespace quillo::net {

SocketWorker::SocketWorker(Connection& owner, platform::MainLoop& loop, DataConnection& data)
    : owner_(owner), loop_(loop), data_(data) {
    std::lock_guard lock(SocketRegistry::Lock());
    key_ = SocketRegistry::NewKey();
    SocketRegistry::Add(key_, *this);
}

SocketWorker::~SocketWorker() {
    Close();
    std::lock_guard lock(SocketRegistry::Lock());
    SocketRegistry::Remove(key_);
    SocketRegistry::RemoveWaiting(*this);
}

// A new key parts an attempt from the one before: messages posted earlier carry the old key, which
// is no longer registered. Drain and Deliver also compare keys to notice a restart made inside a
// listener call.
void SocketWorker::Rekey() {
    std::lock_guard lock(SocketRegistry::Lock());
    SocketRegistry::Remove(key_);
    key_ = SocketRegistry::NewKey();
    SocketRegistry::Add(key_, *this);
}

bool SocketWorker::Start(StrView8 host, int32_t port, bool secure) {
    Close();
    os::Descriptor socket = os::NewTcpSocket();
    if (!socket.Valid()) return false;

    // A host that does not fit (or holds a zero byte) is not taken: the attempt fails to resolve.
    char host_text[WorkerLink::kHostCapacity] = {};
    if (host.Length() < WorkerLink::kHostCapacity &&
        std::memchr(host.Data(), 0, static_cast<size_t>(host.Length())) == nullptr) {
        std::memcpy(host_text, host.Data(), static_cast<size_t>(host.Length()));
    }
    // Outside 1..65535 the port becomes 0, to which no connection succeeds.
    const uint16_t port_number = port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0;

    SslPtr session;
    if (secure && host_text[0] != 0) {
        session = NewClientTlsSession(host_text);
        if (!session) return false;
    }

    // Must precede the link, which is handed key_ and would otherwise get the previous attempt's.
    Rekey();
    link_ = std::make_shared<WorkerLink>(key_, loop_, std::move(socket), host_text, port_number);
    if (session) link_->Channel().BeginTls(std::move(session));

    bool start_now = false;
    {
        // Checked under the lock: the data connection sets its flag before it takes the lock to
        // start the waiting workers, so a worker is either started here or found waiting there.
        std::lock_guard lock(SocketRegistry::Lock());
        start_now = data_.IsConnected();
        state_ = start_now ? kConnecting : kWaiting;
        if (!start_now) SocketRegistry::AddWaiting(*this);
    }
    // Runs after the lock is released. When Establish fails, the worker stays kWaiting and Start
    // still returns true; the posted error reaches the owner through the loop, not from inside
    // this call.
    if (start_now) {
        LaunchThread();
    } else if (data_.Establish(data_.ProbeUrl(), false) != 0) {
        PostToSelf(kSocketError, kSocketConnectFailed);
    }
    return true;
}

// Needs thread_ not joinable, since assigning over a joinable std::thread ends the program; Close
// sees to that before each attempt. The thread gets its own share of the link, which therefore
// outlives a Close that detaches.
void SocketWorker::LaunchThread() {
    state_ = kConnecting;
    thread_ = std::thread(RunSocketThread, link_);
}

void SocketWorker::Close() {
    if (state_ == kIdle && !link_) return;
    // Cleared also when a listener calls Close from inside Drain, so that a new attempt can drain
    // in a nested loop while the old Drain is still on the stack.
    draining_ = false;
    upgrading_ = false;
    send_failed_ = false;
    {
        std::lock_guard lock(SocketRegistry::Lock());
        SocketRegistry::RemoveWaiting(*this);
    }
    if (link_) {
        link_->RequestStop();
        if (thread_.joinable()) {
            // A thread held up in a name lookup cannot be woken; it keeps only its link alive and
            // ends by itself.
            if (link_->WaitFinished(kCloseWaitMs))
                thread_.join();
            else
                thread_.detach();
        }
        link_.reset();
    }
    state_ = kIdle;
}

int32_t SocketWorker::Send(StrView8 bytes) {
    if (bytes.Length() == 0) return 0;
    if (state_ != kConnected || !link_) {
        if (state_ != kIdle) PostToSelf(kSocketError, kSocketSendFailed);
        return 0;
    }
    if (upgrading_ || send_failed_) return 0;
    // One deadline for the whole call: if the first wait takes 3000 ms, later ones share the
    // remaining 2000.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendWaitMs);
    const size_t length = static_cast<size_t>(bytes.Length());
    size_t sent = 0;
    while (sent < length) {
        // After a wait, sent is unchanged, so the retry passes the same pointer and length, as
        // OpenSSL requires for a write it could not finish.
        const StreamChannel::Result r = link_->Channel().Write(bytes.Data() + sent, length - sent);
        if (r.kind == StreamChannel::Result::kBytes) {
            sent += r.bytes;
            continue;
        }
        if (r.kind == StreamChannel::Result::kRefused) return 0;
        if (r.kind == StreamChannel::Result::kWantRead ||
            r.kind == StreamChannel::Result::kWantWrite) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() > 0) {
                const os::Readiness ready =
                    os::WaitReady(link_->SocketFd(), r.kind == StreamChannel::Result::kWantWrite,
                                  -1, static_cast<int>(left.count()));
                if (ready.socket) continue;
            }
        }
        // Part of the bytes may be out already, yet 0 is returned. The flag keeps later sends from
        // writing after the gap and from posting a second error.
        send_failed_ = true;
        PostToSelf(kSocketError, kSocketSendFailed);
        return 0;
    }
    // A TLS write can take in records that no poll on the socket announces any more.
    if (link_->Channel().HasBufferedInput()) link_->Poke();
    return static_cast<int32_t>(sent);
}

bool SocketWorker::StartTls() {
    if (state_ != kConnected || upgrading_ || !link_ ||
        link_->Channel().CurrentMode() != StreamChannel::Mode::kPlain)
        return false;
    SslPtr session = NewClientTlsSession(link_->Host());
    if (!session) return false;
    // Bytes that came in the clear after the upgrade was decided are not passed on: they did not
    // come through the secured stream.
    upgrading_ = true;
    link_->RefusePlainInput();
    link_->Channel().BeginTls(std::move(session));
    link_->Poke();
    return true;
}

bool SocketWorker::ChannelBinding(StrView8 type, EditStr8& out) const {
    out.Zero();
    return state_ == kConnected && link_ && link_->Channel().ChannelBinding(type, out);
}

void SocketWorker::PostToSelf(uint32_t message, intptr_t lparam) {
    loop_.Post(&SocketDispatcher(), message, key_, lparam);
}

void SocketWorker::OnMessage(const platform::LoopMessage& message) {
    // Close keeps the key, so messages of a closed attempt may still match it; the state checks
    // drop them.
    switch (message.message) {
        case kSocketData:
            OnData();
            break;
        case kSocketConnected:
            OnConnected();
            break;
        case kSocketError:
            if (state_ != kIdle) OnFailure(kClosedOnError);
            break;
        case kSocketPeerClosed:
            if (state_ == kConnected || state_ == kConnecting) OnFailure(kClosedByPeer);
            break;
        case kSocketStartNow:
            // Only from kWaiting: a repeated start message must not launch a second thread.
            if (state_ == kWaiting && link_) LaunchThread();
            break;
        default:
            break;
    }
}

// Confirms either the connection itself or, when upgrading_ is set, a later switch to TLS; the
// owner gets the same call for both. The flag is cleared first, so the owner can send from inside
// HandleConnected.
void SocketWorker::OnConnected() {
    if (state_ == kConnecting) {
        state_ = kConnected;
        owner_.HandleConnected();
    } else if (state_ == kConnected && upgrading_) {
        upgrading_ = false;
        owner_.HandleConnected();
    }
}

void SocketWorker::OnFailure(int32_t reason) { owner_.HandleClosed(reason); }

void SocketWorker::OnData() {
    if (!link_) return;
    if (state_ != kConnected || upgrading_) {
        link_->TakeChunk();  // freed unread
        return;
    }
    // A delivery further up the stack takes the chunk in turn.
    if (!draining_) Drain();
}

void SocketWorker::Drain() {
    draining_ = true;
    const std::weak_ptr<char> life = life_;
    const uintptr_t key = key_;
    while (link_ && key_ == key && state_ == kConnected && !upgrading_) {
        const std::unique_ptr<ReceivedChunk> chunk = link_->TakeChunk();
        if (!chunk) break;
        Deliver(*chunk);
        // Must come before the loop condition, which reads members; draining_ is not touched
        // either once the worker is gone.
        if (life.expired()) return;
    }
    draining_ = false;
}

void SocketWorker::Deliver(const ReceivedChunk& chunk) {
    const std::weak_ptr<char> life = life_;
    const uintptr_t key = key_;
    // life is tested first, so that no member is read after destruction. The key catches a restart
    // that has already reached kConnected again in a nested loop.
    const auto may_go_on = [&] {
        return !life.expired() && key_ == key && state_ == kConnected && !upgrading_;
    };
    ConnectionListener& listener = owner_.Listener();
    const int32_t piece = owner_.ChunkSize();
    const char* bytes = chunk.bytes.data();
    if (piece <= 0) {
        for (int32_t i = 0; i < chunk.length; ++i) {
            listener.OnByte(static_cast<uint8_t>(bytes[i]));
            if (!may_go_on()) return;
        }
        return;
    }
    // Pieces do not span chunks: 2500 bytes with a piece of 1024 arrive as 1024, 1024 and 452.
    for (int32_t at = 0; at < chunk.length; at += piece) {
        listener.OnChunk(StrView8(bytes + at, std::min(piece, chunk.length - at)));
        if (!may_go_on()) return;
    }
}

}  // namespace quillo::net
