#include "net/socket_worker.h"

#include <chrono>
#include <cstring>

#include "net/connection.h"
#include "net/connection_deadlines.h"
#include "net/data_connection.h"
#include "net/posix/socket_ops.h"
#include "net/socket_dispatcher.h"
#include "net/socket_registry.h"
#include "net/socket_thread.h"
#include "net/tls/tls_client.h"
#include "net/worker_link.h"

namespace quillo::net {
namespace {

// Why a connected stream was given up while sending, for the log; no fault for other errors.
ConnectionFault SendLoss(const WorkerLink& link, intptr_t error) {
    ConnectionFault fault;
    if (error == kSocketSendQueueFull) {
        fault.kind = FaultKind::kSendQueueFull;
        fault.limit = static_cast<int64_t>(link.Limits().queue_bytes);
    } else if (error == kSocketSendStalled) {
        fault.kind = FaultKind::kSendStalled;
        fault.limit = link.Limits().stall_ms;
    } else {
        return fault;
    }
    fault.host.Assign(StrView8::FromCString(link.Host()));
    fault.port = link.Port();
    return fault;
}

}  // namespace

static_assert(ReceivedChunk::kCapacity <= SocketWorker::kDeliveryBudget,
              "a delivery passes on at least one whole block");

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

namespace {

// A name that does not fit (or holds a zero byte) is not taken: it stays empty.
void CopyName(StrView8 name, char (&out)[WorkerLink::kHostCapacity]) {
    if (name.Length() < WorkerLink::kHostCapacity &&
        std::memchr(name.Data(), 0, static_cast<size_t>(name.Length())) == nullptr) {
        std::memcpy(out, name.Data(), static_cast<size_t>(name.Length()));
    }
}

}  // namespace

bool SocketWorker::Start(const ConnectSpec& spec) {
    Close();
    os::Descriptor socket = os::NewTcpSocket();
    if (!socket.Valid()) return false;

    char host_text[WorkerLink::kHostCapacity] = {};
    char tls_name[WorkerLink::kHostCapacity] = {};
    CopyName(spec.host, host_text);
    CopyName(spec.tls_name.IsEmpty() ? spec.host : spec.tls_name, tls_name);
    // Outside 1..65535 the port becomes 0, to which no connection succeeds.
    const uint16_t port_number =
        spec.port > 0 && spec.port <= 65535 ? static_cast<uint16_t>(spec.port) : 0;

    // A planner's targets get their TLS sessions on the worker thread, one per attempt.
    SslPtr session;
    if (spec.secure && !spec.planner && host_text[0] != 0) {
        session = NewClientTlsSession(tls_name);
        if (!session) return false;
    }

    Rekey();
    link_ = std::make_shared<WorkerLink>(key_, loop_, std::move(socket), host_text, port_number,
                                         spec.limits, tls_name, spec.planner);
    const ConnectionDeadlines deadlines = CurrentConnectionDeadlines();
    link_->SetDeadlines(deadlines.connect_ms, deadlines.tls_ms);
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
    draining_ = false;
    upgrading_ = false;
    send_failed_ = false;
    {
        std::lock_guard lock(SocketRegistry::Lock());
        SocketRegistry::RemoveWaiting(*this);
    }
    if (link_) {
        // What was sent before the close still goes out; the thread ends once it is written.
        if (thread_.joinable() && state_ == kConnected && !link_->Outgoing().Empty()) {
            link_->RequestClose();
            link_->WaitFinished(WorkerLink::kFlushOnCloseMs + kCloseWaitMs);
        }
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
    switch (link_->Outgoing().Add(bytes.Sv())) {
        case SendQueue::Added::kQueuedIntoEmpty:
            link_->Poke();
            break;
        case SendQueue::Added::kQueued:
            break;
        case SendQueue::Added::kFull:
            send_failed_ = true;
            PostToSelf(kSocketError, kSocketSendQueueFull);
            return 0;
    }
    return bytes.Length();
}

size_t SocketWorker::BytesWaiting() const { return link_ ? link_->InboxBytes() : 0; }

void SocketWorker::EndLoginExchange() {
    if (link_) link_->SetQuickAck(false);
}

int32_t SocketWorker::SendLast(StrView8 bytes, std::chrono::steady_clock::time_point deadline) {
    const int32_t sent = Send(bytes);
    if (sent == 0 || !link_) return sent;
    // The thread writes what is queued, then ends our direction.
    link_->RequestEndAfterFlush();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The thread reads on until the peer's end of the stream, then finishes.
    if (left.count() > 0) link_->WaitFinished(static_cast<int>(left.count()));
    return sent;
}

bool SocketWorker::StartTls() {
    if (state_ != kConnected || upgrading_ || !link_ ||
        link_->Channel().CurrentMode() != StreamChannel::Mode::kPlain)
        return false;
    SslPtr session = NewClientTlsSession(link_->TlsName());
    if (!session) return false;
    // Bytes that came in the clear after the upgrade was decided are not passed on: they did not
    // come through the secured stream.
    upgrading_ = true;
    link_->RefusePlainInput();
    link_->Channel().BeginTls(std::move(session));
    link_->Poke();
    return true;
}

bool SocketWorker::Encrypted() const {
    return state_ == kConnected && !upgrading_ && link_ &&
           link_->Channel().CurrentMode() == StreamChannel::Mode::kTls;
}

bool SocketWorker::ChannelBinding(StrView8 type, EditStr8& out) const {
    out.Zero();
    return state_ == kConnected && link_ && link_->Channel().ChannelBinding(type, out);
}

void SocketWorker::PostToSelf(uint32_t message, intptr_t lparam) {
    loop_.Post(&SocketDispatcher(), message, key_, lparam);
}

void SocketWorker::OnMessage(const platform::LoopMessage& message) {
    switch (message.message) {
        case kSocketData:
            OnData();
            break;
        case kSocketConnected:
            OnConnected();
            break;
        case kSocketError:
            if (state_ == kIdle) break;
            if (link_) {
                ConnectionFault fault = link_->TakeFault();
                if (!fault.Any()) fault = SendLoss(*link_, message.lparam);
                if (fault.Any()) owner_.HandleFault(fault);
            }
            // The listener may have closed or replaced the attempt meanwhile.
            if (state_ != kIdle) OnEnd(kClosedOnError);
            break;
        case kSocketPeerClosed:
            if (state_ == kConnected || state_ == kConnecting) OnEnd(kClosedByPeer);
            break;
        case kSocketStartNow:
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

void SocketWorker::OnEnd(int32_t reason) {
    // The thread read these bytes before it met the end; they come first.
    if (!DeliverRest()) return;
    owner_.HandleClosed(reason);
}

bool SocketWorker::DeliverRest() {
    const std::shared_ptr<WorkerLink> link = link_;
    // Inside a delivery (a nested loop) the blocks stay for it; the end is reported now.
    if (!link || draining_ || state_ != kConnected || upgrading_) return true;
    const std::weak_ptr<char> life = life_;
    const uintptr_t key = key_;
    while (link->InboxBytes() > 0) {
        Drain(*link);
        if (life.expired() || key_ != key || state_ != kConnected) return false;
        if (upgrading_) break;
    }
    return true;
}

void SocketWorker::OnData() {
    // Held here: a listener may replace or destroy this worker's link during the delivery.
    const std::shared_ptr<WorkerLink> link = link_;
    if (!link) return;
    // A delivery further up the stack (a listener running a nested loop) ends with its own
    // EndDelivery; no second message for this link is queued meanwhile.
    if (draining_) return;
    if (state_ == kConnected && !upgrading_)
        Drain(*link);
    else if (!upgrading_)
        link->DropInbox();  // not connected: freed unread
    // While TLS is being set up the inbox holds only bytes read through TLS, behind the
    // message that confirms it: the next delivery message follows that one.
    link->EndDelivery();
}

void SocketWorker::Drain(WorkerLink& link) {
    draining_ = true;
    const std::weak_ptr<char> life = life_;
    const uintptr_t key = key_;
    // One lock hands over what the budget allows; the blocks go back with one more.
    link.TakeBatch(batch_, kDeliveryBudget);
    for (const std::unique_ptr<ReceivedChunk>& chunk : batch_) {
        // What is left of the batch after the attempt ended or turned to TLS is not passed on,
        // as it would not be from the inbox.
        if (key_ != key || state_ != kConnected || upgrading_) break;
        Deliver(*chunk);
        if (life.expired()) return;
    }
    link.Recycle(batch_);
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
