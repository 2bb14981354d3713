// Arbitrary received bytes through the YMSG receiver, with a handler that reads and removes pairs
// the way the session's handlers do; also the markup removal and the challenge decoding, which
// take received values.
#include <cstddef>
#include <cstdint>

#include "protocols/yahoo/yahoo_auth.h"
#include "protocols/yahoo/yahoo_markup.h"
#include "protocols/yahoo/ymsg_receiver.h"

using namespace quillo;

namespace {

class Handler : public YmsgPacketHandler {
  public:
    void OnYmsgPacket(const YmsgHeader& header, YmsgPairList& pairs) override {
        if (header.body_length < 0 || header.body_length > 0xFFFF) __builtin_trap();
        for (int32_t i = 0; i < pairs.Count(); ++i) {
            if (pairs.Key(i).Length() > YmsgPairList::kMaxItemLength) __builtin_trap();
            if (pairs.Value(i).Length() > YmsgPairList::kMaxItemLength) __builtin_trap();
        }
        for (int32_t who; (who = pairs.Find("7")) >= 0;) {
            pairs.Remove(who);
            pairs.Remove(pairs.Find("10"));
        }
        const StrView8 text = pairs.ValueOf("14");
        if (StripYahooMarkup(text).size() > static_cast<size_t>(text.Length())) __builtin_trap();
        if (DecodeYahooChallenge(pairs.ValueOf("94")).length > kYahooDecodedLength)
            __builtin_trap();
        pairs.Remove(-1);
        pairs.Remove(pairs.Count() + 5);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Handler handler;
    YmsgReceiver receiver(handler);
    for (size_t i = 0; i < size; ++i) receiver.Feed(data[i]);
    return 0;
}
