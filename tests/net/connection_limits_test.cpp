// A connection under a peer that does not play along: one that sends faster than the loop
// delivers, one that never reads, and many attempts in a row.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/connection.h"
#include "net/posix/socket_ops.h"
#include "net/worker_link.h"
#include "tests/net/loop_fixture.h"
#include "tests/net/recording_listener.h"
#include "tests/peers/scripted_server.h"

namespace quillo::net {
namespace {

using peers::PeerConnection;
using peers::ScriptedServer;

// Far more than the kernel's socket buffers and the connection's own inbox hold together.
constexpr size_t kFloodBytes = 8u << 20;
// As many chunks as the worker would have posted had it read a quarter of the flood.
constexpr int kReadAheadPosts = (kFloodBytes / 4) / ReceivedChunk::kCapacity;

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 1024) % 26);
    return bytes;
}

// Entries of a /proc/self folder: open descriptors ("fd") or threads ("task").
int CountEntries(const char* folder) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    closedir(dir);
    return count;
}

class ConnectionLimitsTest : public LoopTest {
  protected:
    std::unique_ptr<Connection> Open(RecordingListener& listener, uint16_t port,
                                     int32_t chunk_size) {
        auto connection = std::make_unique<Connection>(listener, chunk_size, loop_);
        connection->SetHost("127.0.0.1");
        connection->SetPort(port);
        EXPECT_TRUE(connection->Connect());
        return connection;
    }
};

TEST_F(ConnectionLimitsTest, PeerSendingWhileTheLoopIsBusyIsHeldBackNotBuffered) {
    const std::string flood = Pattern(kFloodBytes);
    ScriptedServer server;
    server.Serve([&](PeerConnection& c) { return c.Send(flood) && c.WaitForClose(); });
    RecordingListener listener;
    auto connection = Open(listener, server.Port(), 1024);
    ASSERT_TRUE(PumpUntil([&] { return listener.connected == 1; }));
    const int posts = Posts();
    // The loop delivers nothing meanwhile: the worker must stop reading once its inbox is full.
    EXPECT_FALSE(WaitForPosts(posts + kReadAheadPosts, 1000)) << "received bytes pile up in memory";
    ASSERT_TRUE(PumpUntil([&] { return listener.received.size() == flood.size(); }));
    EXPECT_TRUE(listener.received == flood) << "nothing is lost or reordered by holding back";
    connection.reset();
    EXPECT_TRUE(server.Finish());
}

TEST_F(ConnectionLimitsTest, PeerSendingDuringANestedLoopInsideADeliveryIsHeldBackNotBuffered) {
    const std::string flood = Pattern(kFloodBytes);
    ScriptedServer server;
    server.Serve([&](PeerConnection& c) {
        return c.Send("1") && c.Expect("go") && c.Send(flood) && c.WaitForClose();
    });
    RecordingListener listener;
    auto connection = Open(listener, server.Port(), 1024);
    bool read_ahead = true;
    listener.on_received = [&] {
        if (listener.received != "1") return;
        const int posts = Posts();
        connection->Send("go");
        // A modal dialog's loop: messages are handled, but this delivery has not returned.
        read_ahead = PumpUntil([&] { return Posts() >= posts + kReadAheadPosts; }, 1000);
    };
    ASSERT_TRUE(PumpUntil([&] { return listener.received.size() == 1 + flood.size(); }));
    EXPECT_FALSE(read_ahead) << "received bytes pile up in memory during the nested loop";
    EXPECT_TRUE(listener.received == "1" + flood);
    connection.reset();
    EXPECT_TRUE(server.Finish());
}

// A peer that reads nothing until the client's connection has failed, then everything until the
// close; what it read ends up in received_by_peer.
class NonReadingPeer {
  public:
    NonReadingPeer() {
        server_.Serve([this](PeerConnection& c) {
            if (failed_seen_.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
                return c.Fail("the client's connection never failed");
            return c.WaitForClose(peers::kPeerTimeoutMs, &received_by_peer);
        });
    }
    uint16_t Port() const { return server_.Port(); }
    void ClientFailed() { failed_.set_value(); }
    ::testing::AssertionResult Finish() { return server_.Finish(); }

    std::string received_by_peer;

  private:
    std::promise<void> failed_;
    std::future<void> failed_seen_ = failed_.get_future();
    ScriptedServer server_;
};

struct SendLimitCase {
    const char* name;
    SendLimits limits;
    size_t piece;   // bytes per Send
    size_t pieces;  // Sends at most
    FaultKind cause;
    int64_t limit;  // the limit the cause names
};

class SendLimitTest : public ConnectionLimitsTest,
                      public ::testing::WithParamInterface<SendLimitCase> {};

// Every Send returns at once; a peer that takes nothing ends the connection as lost, either
// when the bytes waiting pass the limit or when it has taken none of them for the stall time.
TEST_P(SendLimitTest, PeerThatDoesNotReadEndsTheConnectionAndNothingMoreIsWritten) {
    NonReadingPeer peer;
    RecordingListener listener;
    auto connection = std::make_unique<Connection>(listener, 0, loop_);
    connection->SetHost("127.0.0.1");
    connection->SetPort(peer.Port());
    connection->SetSendLimits(GetParam().limits);
    ASSERT_TRUE(connection->Connect());
    ASSERT_TRUE(PumpUntil([&] { return listener.connected == 1; }));
    const std::string piece(GetParam().piece, 'x');
    size_t refused_at = GetParam().pieces;
    for (size_t i = 0; i < GetParam().pieces; ++i) {
        if (connection->Send(piece) == 0) {
            refused_at = i;
            break;
        }
        EXPECT_EQ(listener.closed.size(), 0u);
    }
    ASSERT_TRUE(PumpUntil([&] { return !listener.closed.empty(); }, 30000));
    EXPECT_EQ(listener.closed, std::vector<int32_t>{kClosedOnError});
    // The listener hears which limit gave out, before the close.
    ASSERT_EQ(listener.faults.size(), 1u);
    EXPECT_EQ(listener.faults[0].kind, GetParam().cause);
    EXPECT_EQ(listener.faults[0].limit, GetParam().limit);
    EXPECT_EQ(listener.faults[0].host.ToStd(), "127.0.0.1");
    EXPECT_EQ(listener.faults[0].port, peer.Port());
    if (GetParam().pieces > 1) {
        EXPECT_LT(refused_at, GetParam().pieces) << "the limit of waiting bytes was not kept";
    }
    // The stream now ends inside a command; a later command would be read as part of it.
    EXPECT_EQ(connection->Send("after"), 0);
    peer.ClientFailed();
    connection.reset();
    EXPECT_TRUE(peer.Finish());
    EXPECT_EQ(peer.received_by_peer.find("after"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SendLimitTest,
    ::testing::Values(
        // Far more than the socket buffers hold, in pieces, with the default limits.
        SendLimitCase{"QueueFull", SendLimits{}, 256u << 10, 128, FaultKind::kSendQueueFull,
                      4 << 20},
        // One send the queue takes whole; the peer never takes the part the socket cannot.
        SendLimitCase{"Stalled", SendLimits{64u << 20, 50}, 32u << 20, 1, FaultKind::kSendStalled,
                      50}),
    [](const ::testing::TestParamInfo<SendLimitCase>& info) { return info.param.name; });

TEST_F(ConnectionLimitsTest, SendsReachThePeerInOrder) {
    constexpr int kLines = 2000;
    std::string expected;
    for (int i = 0; i < kLines; ++i) expected += "line " + std::to_string(i) + "\r\n";
    ScriptedServer server;
    server.Serve([&](PeerConnection& c) { return c.Expect(expected) && c.Send("done"); });
    RecordingListener listener;
    auto connection = Open(listener, server.Port(), 0);
    ASSERT_TRUE(PumpUntil([&] { return listener.connected == 1; }));
    for (int i = 0; i < kLines; ++i) {
        const std::string line = "line " + std::to_string(i) + "\r\n";
        ASSERT_EQ(connection->Send(line), static_cast<int32_t>(line.size()));
    }
    ASSERT_TRUE(PumpUntil([&] { return listener.received == "done"; }));
    connection.reset();
    EXPECT_TRUE(server.Finish());
}

// Stands for a user's command given while bytes pour in: handled in the loop's next turns.
struct CommandProbe : platform::LoopTarget {
    size_t received_when_posted = 0;
    size_t received_when_handled = 0;
    bool handled = false;
    const RecordingListener* listener = nullptr;
    void OnLoopMessage(const platform::LoopMessage&) override {
        received_when_handled = listener->received.size();
        handled = true;
    }
};

// The loop serves other work between pieces of a flood, and its queue holds at most one
// delivery message per connection, however many bytes arrive.
TEST_F(ConnectionLimitsTest, FloodKeepsTheLoopQueueSmallAndCommandsAnsweredBetweenPieces) {
    const std::string flood = Pattern(kFloodBytes);
    ScriptedServer server;
    server.Serve([&](PeerConnection& c) { return c.Send(flood) && c.WaitForClose(); });
    RecordingListener listener;
    auto connection = Open(listener, server.Port(), 255);
    ASSERT_TRUE(PumpUntil([&] { return listener.connected == 1; }));
    loop_.ResetPeakQueued();
    CommandProbe probe;
    probe.listener = &listener;
    int commands = 0;
    size_t most_bytes_before_a_command = 0;
    while (listener.received.size() < flood.size() && !HasFailure()) {
        if (!probe.handled && commands > 0) {
            ASSERT_TRUE(PumpUntil(
                [&] { return probe.handled || listener.received.size() == flood.size(); }));
        }
        if (probe.handled || commands == 0) {
            most_bytes_before_a_command =
                std::max(most_bytes_before_a_command,
                         probe.received_when_handled - probe.received_when_posted);
            probe.handled = false;
            probe.received_when_posted = listener.received.size();
            loop_.Post(&probe, 1);
            ++commands;
        }
        loop_.WaitAndProcess(kWaitMs);
    }
    EXPECT_EQ(listener.received.size(), flood.size());
    EXPECT_TRUE(listener.received == flood);
    EXPECT_GT(commands, 10);
    // A command waits at most for what the delivery message ahead of it may deliver.
    EXPECT_LE(most_bytes_before_a_command,
              2 * static_cast<size_t>(SocketWorker::kDeliveryBudget) + ReceivedChunk::kCapacity);
    // The probe's message, the connection's delivery message, and room for a control message.
    EXPECT_LE(loop_.PeakQueued(), 3u);
    EXPECT_LE(connection->BytesWaiting(), WorkerLink::kInboxLimit * ReceivedChunk::kCapacity);
    connection.reset();
    EXPECT_TRUE(server.Finish());
}

// Sends of every size, from a few bytes (several blocks to one delivery) to more than a delivery
// passes on: each turn of the loop hands over at most the budget, and the stream comes out
// whole and in order, whichever way the listener takes it.
TEST_F(ConnectionLimitsTest, BatchedDeliveriesKeepTheOrderAndTheBudgetPerTurn) {
    std::vector<std::string> pieces;
    std::string stream;
    for (int i = 0; i < 600; ++i) {
        const size_t size = i % 3 == 0 ? 1 + i % 7 : 1 + (static_cast<size_t>(i) * 997) % 20000;
        std::string piece = std::to_string(i) + ":" + Pattern(size);
        stream += piece;
        pieces.push_back(std::move(piece));
    }
    for (const int32_t chunk_size : {0, 255, 1024}) {
        SCOPED_TRACE(chunk_size);
        ScriptedServer server;
        server.Serve([&](PeerConnection& c) {
            for (const std::string& piece : pieces)
                if (!c.Send(piece)) return false;
            return c.WaitForClose();
        });
        RecordingListener listener;
        auto connection = Open(listener, server.Port(), chunk_size);
        ASSERT_TRUE(PumpUntil([&] { return listener.connected == 1; }));
        size_t most_per_turn = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (listener.received.size() < stream.size() &&
               std::chrono::steady_clock::now() < deadline) {
            const size_t before = listener.received.size();
            loop_.WaitAndProcess(kWaitMs);
            most_per_turn = std::max(most_per_turn, listener.received.size() - before);
        }
        EXPECT_TRUE(listener.received == stream) << "bytes lost or reordered between blocks";
        EXPECT_LE(most_per_turn, static_cast<size_t>(SocketWorker::kDeliveryBudget));
        connection.reset();
        EXPECT_TRUE(server.Finish());
    }
}

TEST_F(ConnectionLimitsTest, ThousandsOfAttemptsLeaveNoDescriptorOrThreadBehind) {
    const int descriptors = CountEntries("/proc/self/fd");
    const int threads = CountEntries("/proc/self/task");
    {
        std::atomic<bool> done{false};
        ScriptedServer server;
        server.Run([&done](ScriptedServer& s) {
            // Not ended by a pause: a loaded machine may leave long gaps between the attempts.
            while (!done.load()) {
                if (std::unique_ptr<PeerConnection> c = s.Accept(100)) c->WaitForClose(500);
            }
            return true;
        });
        // Also when an assertion leaves early: the server's destructor waits for the script.
        struct StopServing {
            std::atomic<bool>& done;
            ~StopServing() { done = true; }
        } stop_serving{done};
        RecordingListener listener;
        Connection connection(listener, 0, loop_);
        connection.SetHost("127.0.0.1");
        connection.SetPort(server.Port());
        for (int i = 0; i < 2000 && !HasFatalFailure(); ++i) {
            const int connected = listener.connected;
            ASSERT_TRUE(connection.Connect());
            // Ended while connecting, and ended once connected.
            if (i % 2 == 1) {
                ASSERT_TRUE(PumpUntil([&] { return listener.connected > connected; }));
            }
            connection.Disconnect();
        }
        loop_.ProcessPending();
        EXPECT_TRUE(listener.closed.empty());
        done = true;
        EXPECT_TRUE(server.Finish());
    }
    // Every descriptor is closed by the time the calls above return; a thread that has ended may
    // take a moment to leave the list.
    EXPECT_EQ(CountEntries("/proc/self/fd"), descriptors);
    for (int i = 0; i < 1000 && CountEntries("/proc/self/task") != threads; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(CountEntries("/proc/self/task"), threads);
}

TEST_F(ConnectionLimitsTest, DisconnectReturnsWhileTheServerNeverAnswersTheConnect) {
    // A listener whose accept queue is full drops further connection requests unanswered, as a
    // black-holed address does.
    const os::Descriptor listening(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int listener_fd = listening.Fd();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener_fd, 0), 0);
    ASSERT_EQ(getsockname(listener_fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<os::Descriptor> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.emplace_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        // Non-blocking: the attempt stays pending in the full backlog, which is the point.
        (void)connect(fillers.back().Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    RecordingListener listener;
    auto connection = Open(listener, ntohs(address.sin_port), 0);
    loop_.WaitAndProcess(100);
    EXPECT_EQ(connection->CurrentState(), Connection::kConnecting);
    connection->Disconnect();
    EXPECT_EQ(connection->CurrentState(), Connection::kIdle);
    loop_.ProcessPending();
    EXPECT_EQ(listener.connected, 0);
    EXPECT_TRUE(listener.closed.empty());
}

}  // namespace
}  // namespace quillo::net
