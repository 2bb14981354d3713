// Parse time of the XMPP stream reader: a roster answer of 5000 items, and 10 000 small chat
// messages, both delivered in the 255-byte pieces the session's connection uses.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/model/protocol_id.h"
#include "protocols/xmpp/xmpp_stream_reader.h"

using namespace quillo;
using namespace quillo::xmpp;

namespace {

constexpr int32_t kPiece = 255;
const std::string kHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
    "xmlns:stream='http://etherx.jabber.org/streams' id='bench' from='example.com'>";

// Counts records and ignores every other event, so the time measured is almost wholly the reader's
// own.
class CountingListener : public XmppReaderListener {
  public:
    void OnRecord(Record& record) override {
        (void)record;
        ++records;
    }
    void OnStreamHeader() override {}
    void OnStreamFeatures(const XmppFeatures&) override {}
    void OnTlsProceed() override {}
    void OnTlsFailure() override {}
    void OnSaslChallenge(StrView8) override {}
    void OnSaslSuccess(StrView8) override {}
    void OnSaslFailure() override {}
    void OnBindResult(bool) override {}
    void OnSessionResult(bool) override {}
    void OnLoginFieldsOffered(uint32_t) override {}
    void OnLoginAccepted() override {}
    void OnLoginRefused() override {}
    void OnRosterEnd() override {}
    void OnRosterChangeConfirmed(StrView8) override {}
    int64_t records = 0;
};

// One single stanza holds all the items, spread over 20 groups, so 5000 items put 250 in each.
std::string RosterAnswer(int items) {
    std::string s = "<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'>";
    for (int i = 0; i < items; ++i)
        s += "<item jid='contact" + std::to_string(i) + "@example.com' name='Contact Number " +
             std::to_string(i) + "' subscription='both'><group>Group " + std::to_string(i % 20) +
             "</group></item>";
    return s + "</query></iq>";
}

// Each message is a stanza of its own, from one of 50 senders in turn. The &amp; in the body makes
// the reader decode an entity in every message.
std::string Messages(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "<message from='friend" + std::to_string(i % 50) +
             "@example.com/Home' to='me@example.com' type='chat' id='m" + std::to_string(i) +
             "'><body>Message number " + std::to_string(i) + " &amp; some text</body></message>";
    return s;
}

void ParseInPieces(benchmark::State& state, const std::string& stanzas, int64_t expected) {
    const std::string stream = kHeader + stanzas;
    for (auto _ : state) {
        // The stream begins with its header, so each iteration needs a new reader; the new
        // listener starts the count at zero again.
        CountingListener listener;
        XmppStreamReader reader(listener, kJabber);
        // Pieces start at 0, 255, 510 and so on, wherever that falls in a stanza, so tags and text
        // are split between calls and the reader has to carry its state from one Feed to the next.
        // The last Mid may ask for more bytes than are left.
        for (size_t at = 0; at < stream.size(); at += kPiece)
            reader.Feed(StrView8(stream).Mid(static_cast<int32_t>(at), kPiece));
        // A wrong count fails the benchmark, so a parse that loses records cannot pass for a fast
        // one.
        if (listener.records != expected) state.SkipWithError("records lost");
        benchmark::DoNotOptimize(listener.records);
    }
    // The stream header is included in the byte count, since it is parsed each time too.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(stream.size()));
}

void BM_RosterOf5000Items(benchmark::State& state) {
    // Expects a record per roster item, not per stanza.
    ParseInPieces(state, RosterAnswer(5000), 5000);
}
BENCHMARK(BM_RosterOf5000Items)->Unit(benchmark::kMillisecond);

void BM_TenThousandMessages(benchmark::State& state) {
    ParseInPieces(state, Messages(10000), 10000);
}
BENCHMARK(BM_TenThousandMessages)->Unit(benchmark::kMillisecond);

}  // namespace
