// A connection under a peer that does not play along: one that sends faster than the loop
// delivers, one that never reads, and many attempts in a row.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/connection.h"
#include "net/posix/socket_ops.h"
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

TEST_F(ConnectionLimitsTest, AfterASendGaveUpNothingMoreIsWrittenOnTheConnection) {
    std::promise<void> gave_up;
    std::future<void> gave_up_seen = gave_up.get_future();
    std::string received_by_peer;
    ScriptedServer server;
    server.Serve([&](PeerConnection& c) {
        // Reads nothing until the client's send has given up, then everything until the close.
        if (gave_up_seen.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            return c.Fail("the client's send never gave up");
        return c.WaitForClose(peers::kPeerTimeoutMs, &received_by_peer);
    });
    RecordingListener listener;
    auto connection = Open(listener, server.Port(), 0);
    ASSERT_TRUE(PumpUntil([&] { return listener.connected == 1; }));
    // More than the socket buffers hold: the send waits for room until it gives up.
    EXPECT_EQ(connection->Send(std::string(32u << 20, 'x')), 0);
    gave_up.set_value();
    // The stream now ends inside a command; a later command would be read as part of it, and
    // another wait for room would hold the loop up once more.
    EXPECT_EQ(connection->Send("after"), 0);
    ASSERT_TRUE(PumpUntil([&] { return !listener.closed.empty(); }));
    EXPECT_EQ(listener.closed, std::vector<int32_t>{kClosedOnError});
    connection.reset();
    EXPECT_TRUE(server.Finish());
    EXPECT_EQ(received_by_peer.find("after"), std::string::npos);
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
        connect(fillers.back().Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address);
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
