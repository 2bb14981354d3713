/*
 * Drives a Connection against a scripted server on loopback and checks what its listener hears:
 * the bytes, the pieces they come in, and how the end is reported. A worker reads the socket and
 * posts to the loop, while the listener is called from the loop as the test pumps it. A test can
 * therefore hold events back by not pumping, then disconnect, reconnect or destroy the connection
 * with messages still queued. Where a script waits for the close, the client must end its side
 * before the script's result is collected.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/connection.h"
#include "tests/net/loop_fixture.h"
#include "tests/net/recording_listener.h"
#include "tests/peers/scripted_server.h"

namespace quillo::net {
namespace {

using peers::PeerConnection;
using peers::ScriptedServer;

class ConnectionTest : public LoopTest {
  protected:
    // Handlers may be set on the listener after this returns, because nothing is delivered until
    // the loop is pumped. A chunk size of 0 hands bytes over one at a time, and the listener then
    // records no pieces.
    std::unique_ptr<Connection> Open(RecordingListener& listener, uint16_t port,
                                     int32_t chunk_size = 0, StrView8 host = "127.0.0.1",
                                     bool secure = false) {
        auto connection = std::make_unique<Connection>(listener, chunk_size, loop_);
        connection->SetHost(host);
        connection->SetPort(port);
        connection->SetSecure(secure);
        // True means the attempt has started, not that it will succeed; a refused port passes here
        // too and ends in a close reported later.
        EXPECT_TRUE(connection->Connect());
        return connection;
    }
    bool WaitClosed(const RecordingListener& listener) {
        return PumpUntil([&] { return !listener.closed.empty(); });
    }
    // Delivers whatever is queued now, so that a second event would show.
    void Settle() {
        // The second pass gives a turn to messages that handlers of the first pass may have
        // posted.
        loop_.ProcessPending();
        loop_.ProcessPending();
    }
};

TEST_F(ConnectionTest, ExchangesBytesBothWays) {
    ScriptedServer server;
    server.Serve([](PeerConnection& c) {
        return c.Expect("hello\r\n") && c.Send("welcome\r\n") && c.WaitForClose();
    });
    RecordingListener listener;
    auto connection = Open(listener, server.Port());
    // Send returns the number of bytes it took: five letters and the line end make 7.
    listener.on_connected = [&] { EXPECT_EQ(connection->Send("hello\r\n"), 7); };
    ASSERT_TRUE(PumpUntil([&] { return listener.received == "welcome\r\n"; }));
    EXPECT_TRUE(connection->IsConnected());
    EXPECT_EQ(listener.connected, 1);
    connection->Disconnect();
    // The state changes inside Disconnect itself, without a turn of the loop.
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_TRUE(server.Finish());
    // Settling after the server has finished gives a wrongly reported close every chance to arrive
    // before the check.
    Settle();
    EXPECT_TRUE(listener.closed.empty()) << "a close by this side is not reported";
}

// The end is read after the bytes before it, and reported after they were all delivered.
TEST_F(ConnectionTest, EverythingBeforeTheEndIsDeliveredBeforeTheEnd) {
    const std::string block = std::string(300u << 10, 'z') + "end";
    ScriptedServer server;
    // The script returns straight after its Send without waiting for the client, so the end of the
    // stream follows directly on the last of the 307,203 bytes.
    server.Serve([&](PeerConnection& c) { return c.Send(block); });
    RecordingListener listener;
    auto connection = Open(listener, server.Port());
    // The loop takes nothing until the stream has ended on the socket.
    EXPECT_TRUE(server.Finish());
    ASSERT_TRUE(WaitClosed(listener));
    EXPECT_EQ(listener.received.size(), block.size());
    EXPECT_EQ(listener.closed, std::vector<int32_t>{kClosedByPeer});
}

TEST_F(ConnectionTest, BytesSentJustBeforeADisconnectStillReachThePeer) {
    const std::string goodbye(256u << 10, 'g');
    ScriptedServer server;
    // Expect proves that the whole text arrived, and WaitForClose that the connection was then
    // really closed and not left open.
    server.Serve([&](PeerConnection& c) { return c.Expect(goodbye) && c.WaitForClose(); });
    RecordingListener listener;
    auto connection = Open(listener, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return listener.connected == 1; }));
    // The full size means the bytes were accepted, not that they have left the socket. Disconnect
    // follows at once, so it must not throw away what is still waiting to be written.
    EXPECT_EQ(connection->Send(goodbye), static_cast<int32_t>(goodbye.size()));
    connection->Disconnect();
    EXPECT_TRUE(server.Finish());
}

// The pieces are the sizes the listener should record, in order, for a block of 600 bytes.
struct ChunkCase {
    int32_t chunk_size;
    std::vector<int32_t> pieces;
};

class ChunkingTest : public ConnectionTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(ChunkingTest, CutsReceivedBytesIntoPiecesOfTheChunkSize) {
    std::string block;
    for (int i = 0; i < 600; ++i) block.push_back(static_cast<char>('a' + i % 26));
    ScriptedServer server;
    server.Serve([&](PeerConnection& c) { return c.Send(block) && c.WaitForClose(); });
    RecordingListener listener;
    auto connection = Open(listener, server.Port(), GetParam().chunk_size);
    // At least, not exactly: surplus bytes end the wait and fail the comparison below, where an
    // exact test could run on until the timeout.
    ASSERT_TRUE(PumpUntil([&] { return listener.received.size() >= block.size(); }));
    EXPECT_EQ(listener.received, block);
    EXPECT_EQ(listener.pieces, GetParam().pieces);
    connection.reset();
    EXPECT_TRUE(server.Finish());
}

// 600 bytes cut at 255 give 255, 255 and a rest of 90. With a chunk size of 1000 the 600 bytes
// come as one piece, so a chunk that is not full is not held back. With 0 the bytes arrive but no
// piece is recorded.
INSTANTIATE_TEST_SUITE_P(Sizes, ChunkingTest,
                         ::testing::Values(ChunkCase{255, {255, 255, 90}}, ChunkCase{600, {600}},
                                           ChunkCase{1000, {600}}, ChunkCase{0, {}}));

TEST_F(ConnectionTest, OrderlyCloseByThePeerIsReportedOnceAsReasonTwo) {
    ScriptedServer server;
    server.Serve([](PeerConnection& c) {
        if (!c.Send("bye")) return false;
        c.Close();
        return true;
    });
    RecordingListener listener;
    auto connection = Open(listener, server.Port());
    ASSERT_TRUE(WaitClosed(listener));
    Settle();
    EXPECT_EQ(listener.received, "bye") << "bytes before the close are delivered first";
    // Comparing the whole list checks the reason and the count together: a second report of either
    // kind would fail.
    EXPECT_EQ(listener.closed, std::vector<int32_t>{kClosedByPeer});
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_TRUE(server.Finish());
}

TEST_F(ConnectionTest, ResetByThePeerIsReportedOnceAsReasonFour) {
    ScriptedServer server;
    server.Serve([](PeerConnection& c) {
        c.Reset();
        return true;
    });
    RecordingListener listener;
    auto connection = Open(listener, server.Port());
    ASSERT_TRUE(WaitClosed(listener));
    Settle();
    // The number of connects is not checked, because the reset may overtake the report that the
    // connection was made.
    EXPECT_EQ(listener.closed, std::vector<int32_t>{kClosedOnError});
    EXPECT_TRUE(server.Finish());
}

TEST_F(ConnectionTest, RefusedConnectIsReportedOnceAsReasonFour) {
    uint16_t port = 0;
    {
        // The server lives just long enough to learn a port number; when the block ends it is gone
        // and nothing listens there.
        ScriptedServer gone;
        port = gone.Port();
    }
    RecordingListener listener;
    auto connection = Open(listener, port);
    ASSERT_TRUE(WaitClosed(listener));
    Settle();
    EXPECT_EQ(listener.connected, 0);
    EXPECT_EQ(listener.closed, std::vector<int32_t>{kClosedOnError});
}

TEST_F(ConnectionTest, HostOfNinetyNineCharactersIsUsedAndOneOfHundredIsNot) {
    // Leading zeros keep the dotted address 127.0.0.1 ("0177" is octal) at any length.
    const std::string tail = "177.0.0.1";
    // The tail has 9 characters, so 90 zeros bring it to 99. The first number stays octal 177,
    // which is 127.
    const std::string host99 = std::string(99 - tail.size(), '0') + tail;
    // One more zero leaves the address the same and changes only the length.
    const std::string host100 = "0" + host99;
    ScriptedServer server;
    server.Serve([](PeerConnection& c) { return c.Send("x") && c.WaitForClose(); });

    RecordingListener used;
    auto first = Open(used, server.Port(), 0, host99);
    ASSERT_TRUE(PumpUntil([&] { return used.received == "x"; }));
    first.reset();
    EXPECT_TRUE(server.Finish());

    RecordingListener refused;
    auto second = Open(refused, server.Port(), 0, host100);
    ASSERT_TRUE(WaitClosed(refused));
    EXPECT_EQ(refused.connected, 0);
    EXPECT_EQ(refused.closed, std::vector<int32_t>{kClosedOnError});
}

TEST_F(ConnectionTest, EmptyHostFailsToResolve) {
    RecordingListener listener;
    auto connection = Open(listener, 1, 0, "");
    ASSERT_TRUE(WaitClosed(listener));
    EXPECT_EQ(listener.closed, std::vector<int32_t>{kClosedOnError});
}

TEST_F(ConnectionTest, ConnectionDestroyedWithDataQueuedDeliversNothing) {
    ScriptedServer server;
    server.Serve(
        [](PeerConnection& c) { return c.Expect("go") && c.Send("late") && c.WaitForClose(); });
    // On the heap, so that it can be freed while a message for it may still be in the queue.
    auto listener = std::make_unique<RecordingListener>();
    auto connection = Open(*listener, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return listener->connected == 1; }));
    // Taken before the Send that sets off the reply; read afterwards, the count might already
    // include the post the test waits for.
    const int posts = Posts();
    connection->Send("go");
    // The worker posts the data; the message stays queued until the loop runs again.
    ASSERT_TRUE(WaitForPosts(posts + 1));
    // The connection goes first because it refers to the listener.
    connection.reset();
    listener.reset();  // a delivery now would touch freed memory
    loop_.ProcessPending();
    EXPECT_TRUE(server.Finish());
}

TEST_F(ConnectionTest, ReconnectIgnoresMessagesOfTheEarlierAttempt) {
    ScriptedServer first;
    first.Serve([](PeerConnection& c) {
        if (!c.Expect("go") || !c.Send("old")) return false;
        c.Close();
        return true;
    });
    ScriptedServer second;
    second.Serve([](PeerConnection& c) { return c.Send("new") && c.WaitForClose(); });
    RecordingListener listener;
    auto connection = Open(listener, first.Port());
    ASSERT_TRUE(PumpUntil([&] { return listener.connected == 1; }));
    const int posts = Posts();
    connection->Send("go");
    // Data and close of the first attempt are posted but not yet delivered.
    ASSERT_TRUE(WaitForPosts(posts + 2));
    EXPECT_TRUE(first.Finish());
    connection->SetPort(second.Port());
    // Connect is called with no Disconnect before it, while the data and the close of the first
    // attempt are still queued. Those messages must be recognised as belonging to the earlier
    // attempt and dropped.
    ASSERT_TRUE(connection->Connect());
    // If the stale data were delivered, the text would begin with "old" and never equal "new".
    ASSERT_TRUE(PumpUntil([&] { return listener.received == "new"; }));
    Settle();
    // One connect for each attempt, and below no close at all: the first connection's end is not
    // reported once it has been replaced.
    EXPECT_EQ(listener.connected, 2);
    EXPECT_TRUE(listener.closed.empty());
    EXPECT_TRUE(connection->IsConnected());
    connection.reset();
    EXPECT_TRUE(second.Finish());
}

TEST_F(ConnectionTest, ChunksArrivingDuringANestedLoopFollowTheCurrentOneInOrder) {
    std::string block;
    // The letters repeat every 23 while pieces are 255 long. As 255 is 11 times 23 plus 2, each
    // piece starts on a different letter and swapped pieces would show in the comparison.
    for (int i = 0; i < 1500; ++i) block.push_back(static_cast<char>('A' + i % 23));
    ScriptedServer server;
    server.Serve([&](PeerConnection& c) {
        return c.Send("1") && c.Expect("a") && c.Send(block) && c.WaitForClose();
    });
    RecordingListener listener;
    auto connection = Open(listener, server.Port(), 255);
    std::string seen_after_nested_loop;
    listener.on_received = [&] {
        // The handler runs again for each later piece; only the first delivery may start the
        // nested loop.
        if (listener.received != "1") return;
        connection->Send("a");
        // A nested loop that runs until the block has been read (which posts nothing while this
        // delivery lasts, so the loop is woken every millisecond to look).
        bool read = false;
        for (int waited = 0; waited < kWaitMs && !read; ++waited) {
            loop_.WaitAndProcess(1);
            // Bytes waiting are those the worker has read and the listener has not yet had.
            // Reaching 1500 shows that reading went on while the delivery was held up.
            read = connection->BytesWaiting() == block.size();
        }
        EXPECT_TRUE(read);
        seen_after_nested_loop = listener.received;
    };
    ASSERT_TRUE(PumpUntil([&] { return listener.received.size() == 1 + block.size(); }));
    EXPECT_EQ(seen_after_nested_loop, "1") << "nothing is delivered inside the nested loop";
    // The rest follows once the handler has returned, complete and in order.
    EXPECT_EQ(listener.received, "1" + block);
    connection.reset();
    EXPECT_TRUE(server.Finish());
}

// What a listener does to its connection inside the delivery of the first byte.
enum class Reaction { kDisconnect, kDestroy };

class EndInsideDeliveryTest : public ConnectionTest,
                              public ::testing::WithParamInterface<Reaction> {};

// The chunk size is 0, so the six bytes are handed over singly. The handler ends the connection on
// the first, and the other five must not follow even though they may already be waiting.
TEST_P(EndInsideDeliveryTest, StopsDeliveringTheRestOfTheChunk) {
    ScriptedServer server;
    server.Serve([](PeerConnection& c) { return c.Send("abcdef") && c.WaitForClose(); });
    RecordingListener listener;
    auto connection = Open(listener, server.Port());
    listener.on_received = [&] {
        if (listener.received.size() != 1) return;
        // In the second case the Connection is destroyed while its own delivery is still on the
        // call stack, so the delivering code must not touch its members after the handler returns.
        if (GetParam() == Reaction::kDisconnect)
            connection->Disconnect();
        else
            connection.reset();
    };
    ASSERT_TRUE(PumpUntil([&] { return !listener.received.empty(); }));
    Settle();
    EXPECT_EQ(listener.received, "a");
    EXPECT_TRUE(listener.closed.empty());
    // Does nothing if the handler has already destroyed the connection.
    connection.reset();
    EXPECT_TRUE(server.Finish());
}

INSTANTIATE_TEST_SUITE_P(Reactions, EndInsideDeliveryTest,
                         ::testing::Values(Reaction::kDisconnect, Reaction::kDestroy));

TEST_F(ConnectionTest, DisconnectWhileConnectingReturnsAndReportsNothing) {
    // The server accepts but never answers the TLS handshake, so the attempt stays connecting.
    ScriptedServer server;
    server.Serve([](PeerConnection& c) { return c.WaitForClose(); });
    RecordingListener listener;
    auto connection = Open(listener, server.Port(), 0, "127.0.0.1", true);
    EXPECT_EQ(connection->CurrentState(), Connection::kConnecting);
    // Gives the attempt time to get past the TCP connect and into the unanswered handshake, so
    // that Disconnect interrupts it there.
    loop_.WaitAndProcess(50);
    connection->Disconnect();
    EXPECT_EQ(connection->CurrentState(), Connection::kIdle);
    EXPECT_TRUE(server.Finish()) << "the server sees the close";
    Settle();
    EXPECT_EQ(listener.connected, 0);
    EXPECT_TRUE(listener.closed.empty());
}

TEST_F(ConnectionTest, SendWithoutConnectionReturnsZero) {
    RecordingListener listener;
    Connection connection(listener, 0, loop_);
    // With no attempt running, Send takes nothing and there is nothing to fail, so no close is
    // reported either.
    EXPECT_EQ(connection.Send("data"), 0);
    Settle();
    EXPECT_TRUE(listener.closed.empty());
}

TEST_F(ConnectionTest, SendWhileStillConnectingFailsTheAttempt) {
    ScriptedServer server;
    server.Serve([](PeerConnection& c) { return c.WaitForClose(); });
    RecordingListener listener;
    // TLS against a silent server keeps the attempt connecting for certain when Send is called.
    auto connection = Open(listener, server.Port(), 0, "127.0.0.1", true);
    // The return value is the same 0 as without a connection, but here the attempt itself ends,
    // and the listener hears it as an error exactly once.
    EXPECT_EQ(connection->Send("early"), 0);
    ASSERT_TRUE(WaitClosed(listener));
    Settle();
    EXPECT_EQ(listener.closed, std::vector<int32_t>{kClosedOnError});
}

}  // namespace
}  // namespace quillo::net
