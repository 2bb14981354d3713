// Received bytes per second through a Connection and its worker thread to the listener, over
// loopback, for byte-by-byte delivery (chunk size 0) and pieces of 255 bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/session/connection_listener.h"
#include "net/connection.h"
#include "platform/main_loop.h"
#include "tests/peers/scripted_server.h"

namespace quillo::net {
namespace {

constexpr size_t kBlockBytes = 1 << 20;

// The checksum has no expected value; it only gives the received bytes a use that the benchmark
// can hold on to. Pieces add just their first byte, so the sums of the two delivery modes differ.
struct CountingListener : ConnectionListener {
    size_t received = 0;
    uint32_t checksum = 0;
    bool connected = false;
    void OnByte(uint8_t byte) override {
        ++received;
        checksum += byte;
    }
    int32_t OnChunk(StrView8 bytes) override {
        received += static_cast<size_t>(bytes.Length());
        checksum += static_cast<uint8_t>(bytes.Data()[0]);
        return 0;
    }
    void OnConnected() override { connected = true; }
};

void BM_ReceiveThroughConnection(benchmark::State& state) {
    const std::string block(kBlockBytes, 'q');
    peers::ScriptedServer server;
    // One block for every "go" until the client leaves.
    server.Serve([&](peers::PeerConnection& c) {
        // The loop ends once no further "go" comes, which is the normal end after Disconnect and
        // counts as success; a failed Send counts as failure.
        while (c.Expect("go", 60000)) {
            if (!c.Send(block)) return false;
        }
        return true;
    });
    platform::MainLoop loop;
    CountingListener listener;
    Connection connection(listener, static_cast<int32_t>(state.range(0)), loop);
    connection.SetHost("127.0.0.1");
    connection.SetPort(server.Port());
    // Connect returning true is not enough: OnConnected sets the flag while the loop runs, within
    // 5 seconds.
    if (!connection.Connect() || !loop.RunUntil([&] { return listener.connected; }, 5000)) {
        state.SkipWithError("no connection");
        return;
    }
    // The listener's count is not reset between iterations, so the target grows with it: after the
    // third "go" it is 3 × 1048576 = 3145728 bytes. Waiting for it keeps one block under way at a
    // time.
    size_t expected = 0;
    for (auto _ : state) {
        expected += kBlockBytes;
        connection.Send("go");
        if (!loop.RunUntil([&] { return listener.received >= expected; }, 60000)) {
            state.SkipWithError("the block did not arrive");
            break;
        }
    }
    benchmark::DoNotOptimize(listener.checksum);
    state.SetBytesProcessed(static_cast<int64_t>(listener.received));
    connection.Disconnect();
}

BENCHMARK(BM_ReceiveThroughConnection)->Arg(0)->Arg(255)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillo::net
