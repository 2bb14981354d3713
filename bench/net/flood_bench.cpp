// A server that sends as fast as loopback carries while the loop also serves commands: how long a
// command waits behind the received bytes, how many loop messages the bytes cost and how the
// process's memory moves. Byte-by-byte delivery (MSN, Yahoo, OSCAR) and pieces of 255 (XMPP).
//
// The flood lasts QUILLO_FLOOD_SECONDS seconds (default 3) per run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/session/connection_listener.h"
#include "net/connection.h"
#include "platform/main_loop.h"
#include "tests/peers/scripted_server.h"

namespace quillo::net {
namespace {

using Clock = std::chrono::steady_clock;

int FloodSeconds() {
    const char* text = std::getenv("QUILLO_FLOOD_SECONDS");
    if (text == nullptr) return 3;
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    const bool whole_number = end != text && *end == '\0';
    return whole_number && seconds > 0 && seconds <= 3600 ? static_cast<int>(seconds) : 3;
}

// Resident memory of the process in KiB ("VmRSS").
int64_t ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) != 0) continue;
        const char* digits = line.c_str() + 6;
        char* end = nullptr;
        const long long kib = std::strtoll(digits, &end, 10);
        return end != digits && kib > 0 ? static_cast<int64_t>(kib) : 0;
    }
    return 0;
}

struct FloodListener : ConnectionListener {
    uint64_t received = 0;
    uint32_t checksum = 0;
    bool connected = false;
    void OnByte(uint8_t byte) override {
        ++received;
        checksum = checksum * 31 + byte;
    }
    int32_t OnChunk(StrView8 bytes) override {
        received += static_cast<uint64_t>(bytes.Length());
        for (int32_t i = 0; i < bytes.Length(); ++i)
            checksum = checksum * 31 + static_cast<uint8_t>(bytes.Data()[i]);
        return 0;
    }
    void OnConnected() override { connected = true; }
};

// Stands for the user's commands: another thread posts one every 20 ms with the time it was
// given; the loop thread notes how long it waited.
struct CommandTarget : platform::LoopTarget {
    std::vector<double> waits_ms;
    void OnLoopMessage(const platform::LoopMessage& message) override {
        const auto given = Clock::time_point(Clock::duration(message.lparam));
        waits_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - given).count());
    }
};

void BM_CommandsDuringFlood(benchmark::State& state) {
    const std::string block(256 << 10, 'f');
    peers::ScriptedServer server;
    std::atomic<bool> stop_flood{false};
    server.Serve([&](peers::PeerConnection& c) {
        while (!stop_flood.load()) {
            if (!c.Send(block)) return true;  // the client left
        }
        return true;
    });
    platform::MainLoop loop;
    std::atomic<uint64_t> posts{0};
    loop.SetWakeHook([&] { posts.fetch_add(1, std::memory_order_relaxed); });
    FloodListener listener;
    Connection connection(listener, static_cast<int32_t>(state.range(0)), loop);
    connection.SetHost("127.0.0.1");
    connection.SetPort(server.Port());
    if (!connection.Connect() || !loop.RunUntil([&] { return listener.connected; }, 5000)) {
        state.SkipWithError("no connection");
        return;
    }
    CommandTarget commands;
    const int seconds = FloodSeconds();
    int64_t rss_start = 0;
    int64_t rss_peak = 0;
    for (auto _ : state) {
        rss_start = ResidentKiB();
        rss_peak = rss_start;
        std::atomic<bool> flooding{true};
        std::thread commander([&] {
            while (flooding.load()) {
                loop.Post(&commands, 1, 0,
                          static_cast<intptr_t>(Clock::now().time_since_epoch().count()));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            loop.WaitAndProcess(10);
            rss_peak = std::max(rss_peak, ResidentKiB());
        }
        flooding = false;
        commander.join();
    }
    stop_flood = true;
    connection.Disconnect();
    loop.SetWakeHook({});
    std::vector<double> waits = commands.waits_ms;
    std::sort(waits.begin(), waits.end());
    const auto at = [&](double q) {
        return waits.empty() ? 0.0 : waits[static_cast<size_t>(q * (waits.size() - 1))];
    };
    benchmark::DoNotOptimize(listener.checksum);
    state.SetBytesProcessed(static_cast<int64_t>(listener.received));
    state.counters["cmd_p50_ms"] = at(0.5);
    state.counters["cmd_p99_ms"] = at(0.99);
    state.counters["cmd_max_ms"] = at(1.0);
    state.counters["cmds_answered"] = static_cast<double>(waits.size());
    state.counters["posts_per_MiB"] =
        listener.received > 0 ? static_cast<double>(posts.load()) * (1 << 20) / listener.received
                              : 0.0;
    state.counters["rss_growth_KiB"] = static_cast<double>(rss_peak - rss_start);
}

BENCHMARK(BM_CommandsDuringFlood)
    ->Arg(0)
    ->Arg(255)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace quillo::net
