// Whole XMPP sessions against the scripted server, each run in a process of its own:
//   roster N   sign-in up to the last of N contacts: CPU per contact, peak memory
//   burst N    N messages in one go from the server to the last JSON line printed
//   list N     the manager's contact list alone: heap bytes per contact
// Without a run named (as `make bench` calls it) it runs roster 5000, roster 50000, burst 10000
// and list 50000. --flush-each-line prints the burst as the command-line client once did.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "bench/session/bench_host.h"
#include "bench/session/forked_server.h"
#include "core/model/account_record.h"
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "core/session_manager/app_contact_list.h"
#include "platform/main_loop.h"
#include "protocols/xmpp/xmpp_net_link.h"
#include "protocols/xmpp/xmpp_session.h"
#include "tests/peers/xmpp_peer.h"

namespace quillo::bench {
namespace {

constexpr int kWaitMs = 120000;

std::string RosterItems(int count) {
    std::string items;
    items.reserve(static_cast<size_t>(count) * 96);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        items += "<item jid='contact" + n + "@example.com' name='Contact " + n +
                 "' subscription='both'><group>Group " + std::to_string(i % 20) + "</group></item>";
    }
    return items;
}

std::string Burst(int count) {
    std::string burst;
    burst.reserve(static_cast<size_t>(count) * 96);
    for (int i = 0; i < count; ++i)
        burst += "<message from='ann@example.com/home' type='chat'><body>message number " +
                 std::to_string(i) + " of the burst</body></message>";
    return burst;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The calling thread's context switches: waits of its own, and preemptions by others.
struct Switches {
    long waits = 0;
    long preempted = 0;
};

Switches ThreadSwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Client {
    explicit Client(BenchHost& host, uint16_t port)
        : account(kJabber, "127.0.0.1", port, "me@example.com", "secret", kStatusAway, 1),
          session(host, account, xmpp::NetLinkFactory(loop), loop.clock(),
                  {.allow_unencrypted = true}) {}  // the scripted server speaks in the clear
    platform::MainLoop loop;
    AccountRecord account;
    xmpp::XmppSession session;
};

int RunRoster(int count) {
    // The server's text is made in its own process, so that it adds nothing to the client's.
    ForkedServer server([count](peers::PeerConnection& c) {
        const std::string items = RosterItems(count);
        peers::XmppPeer peer(c);
        std::string presence;
        return peer.SignIn("example.com", "me", "secret", items) &&
               peer.ReadUntil("</presence>", presence) && peer.WaitForClose();
    });
    if (server.Port() == 0) return 1;
    BenchHost host;
    const long rss_before = PeakRssKb();
    auto client = std::make_unique<Client>(host, server.Port());
    const double cpu_before = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    client->session.Connect();
    const bool done = client->loop.RunUntil([&] { return host.contacts_added >= count; }, kWaitMs);
    const double cpu = CpuSeconds() - cpu_before;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long rss = PeakRssKb();
    client.reset();
    if (!done || !server.Succeeded()) {
        std::fprintf(stderr, "roster %d: the run did not complete\n", count);
        return 1;
    }
    std::printf(
        "roster %6d: %.2f us CPU per contact, %.1f ms wall, peak RSS %.1f MB (%ld bytes per "
        "contact above the %.1f MB before)\n",
        count, cpu * 1e6 / count, wall * 1e3, static_cast<double>(rss) / 1024,
        (rss - rss_before) * 1024 / count, static_cast<double>(rss_before) / 1024);
    return 0;
}

int RunBurst(int count, bool flush_each_line) {
    ForkedServer server([count](peers::PeerConnection& c) {
        const std::string burst = Burst(count);
        peers::XmppPeer peer(c);
        std::string presence;
        return peer.SignIn("example.com", "me", "secret", "<item jid='ann@example.com'/>") &&
               peer.ReadUntil("</presence>", presence) && peer.Send(burst) && peer.WaitForClose();
    });
    if (server.Port() == 0) return 1;
    std::FILE* out = std::fopen("/dev/null", "w");
    if (out == nullptr) return 1;
    static char buffer[1 << 16];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    BenchHost host(out, flush_each_line);
    auto client = std::make_unique<Client>(host, server.Port());
    client->session.Connect();
    bool done = client->loop.RunUntil([&] { return host.contacts_added >= 1; }, kWaitMs);
    const auto start = std::chrono::steady_clock::now();
    const double cpu_before = CpuSeconds();
    const Switches switches_before = ThreadSwitches();
    done = done && client->loop.RunUntil([&] { return host.messages >= count; }, kWaitMs);
    std::fflush(out);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpu_before;
    const Switches switches = ThreadSwitches();
    client.reset();
    std::fclose(out);
    if (!done || !server.Succeeded()) {
        std::fprintf(stderr, "burst %d: the run did not complete\n", count);
        return 1;
    }
    // The loop thread's waits show hand-offs that found no bytes ready; preemptions show a
    // busy machine.
    std::printf(
        "burst  %6d: %.1f ms to the last line printed (%.1f ms CPU; loop thread waited %ld times, "
        "preempted %ld times)%s\n",
        count, ms, cpu * 1e3, switches.waits - switches_before.waits,
        switches.preempted - switches_before.preempted,
        flush_each_line ? ", flushing each line" : "");
    return 0;
}

// Heap in use: the small blocks and the large ones the allocator maps on their own (the list's
// slot and index arrays are of that kind).
struct HeapUse {
    size_t small = 0;
    size_t all = 0;
};

HeapUse HeapNow() {
    const struct mallinfo2 info = mallinfo2();
    return {info.uordblks, info.uordblks + info.hblkhd};
}

// The manager's contact list alone: heap bytes per contact as the sessions report them, with and
// without the room made first that a session asks for when the server names the list's size.
int RunList(int count) {
    for (const bool reserved : {false, true}) {
        const HeapUse before = HeapNow();
        AppContactList list;
        if (reserved) list.Reserve(count);
        for (int i = 0; i < count; ++i) {
            ContactRecord contact(kJabber);
            const std::string n = std::to_string(i);
            contact.code = ImEvent::ContactAdded;
            contact.id = "contact" + n + "@example.com";
            contact.name = "Contact " + n;
            contact.group = "Group " + std::to_string(i % 20);
            contact.ref = contact.group;
            list.Apply(contact);
        }
        const HeapUse after = HeapNow();
        std::printf(
            "list   %6d: %zu heap bytes per contact in the manager's list, %zu with its arrays%s\n",
            count, (after.small - before.small) / static_cast<size_t>(count),
            (after.all - before.all) / static_cast<size_t>(count),
            reserved ? " (room made first)" : "");
    }
    return 0;
}

// Runs this program again with the arguments, so that each run has a process of its own.
int RunChild(const char* self, const char* kind, const char* count) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        execl(self, self, kind, count, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace
}  // namespace quillo::bench

int main(int argc, char** argv) {
    using namespace quillo::bench;
    if (argc >= 3 && std::strcmp(argv[1], "roster") == 0) return RunRoster(std::atoi(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "list") == 0) return RunList(std::atoi(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "burst") == 0)
        return RunBurst(std::atoi(argv[2]),
                        argc >= 4 && std::strcmp(argv[3], "--flush-each-line") == 0);
    int failures = 0;
    failures += RunChild("/proc/self/exe", "roster", "5000") != 0;
    failures += RunChild("/proc/self/exe", "roster", "50000") != 0;
    failures += RunChild("/proc/self/exe", "burst", "10000") != 0;
    failures += RunChild("/proc/self/exe", "list", "50000") != 0;
    return failures == 0 ? 0 : 1;
}
