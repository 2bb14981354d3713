// Receiving: bytes one at a time into packets, and a presence list taken apart pair by pair.
#include <benchmark/benchmark.h>

#include <string>

#include "protocols/yahoo/ymsg_packet.h"
#include "protocols/yahoo/ymsg_receiver.h"

namespace quillo {
namespace {

// A presence packet of n contacts, each with the keys a server sends.
std::string PresencePacket(int n) {
    StrBuf8<65535> body;
    for (int i = 0; i < n; ++i) {
        StrBuf8<32> id;
        id.Append("buddy");
        id.AppendDecimal(i);
        AppendYmsgPair(body, "7", id);
        AppendYmsgPair(body, "10", "99");
        AppendYmsgPair(body, "19", "in a meeting until four");
        AppendYmsgPair(body, "47", "1");
        AppendYmsgPair(body, "13", "1");
    }
    StrBuf8<65535 + kYmsgHeaderLength> packet;
    WriteYmsgPacket(packet, kYmsgPresenceAway, 0, 1, body);
    return packet.ToStd();
}

// Walks the list the way the session does: find the first key 7, then its keys, remove them.
class PresenceWalker : public YmsgPacketHandler {
  public:
    void OnYmsgPacket(const YmsgHeader&, YmsgPairList& pairs) override {
        for (int32_t who; (who = pairs.Find("7")) >= 0;) {
            pairs.Remove(who);
            for (StrView8 key : {StrView8("10"), StrView8("47"), StrView8("19")})
                pairs.Remove(pairs.Find(key));
            ++contacts;
        }
    }
    int64_t contacts = 0;
};

void BM_PresenceList(benchmark::State& state) {
    const std::string packet = PresencePacket(static_cast<int>(state.range(0)));
    PresenceWalker walker;
    YmsgReceiver receiver(walker);
    for (auto _ : state) {
        for (char c : packet) receiver.Feed(static_cast<uint8_t>(c));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * packet.size()));
    state.counters["contacts"] =
        benchmark::Counter(static_cast<double>(walker.contacts), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PresenceList)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace quillo
