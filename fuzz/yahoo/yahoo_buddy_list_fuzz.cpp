// Arbitrary buddy-list text, cut into packets at fuzzer-chosen places: names stay within their
// limits and no contact id is empty.
#include <cstddef>
#include <cstdint>

#include "protocols/yahoo/yahoo_buddy_list.h"

using namespace quillo;

namespace {

class Checker : public YahooBuddyListSink {
  public:
    void OnListGroup(StrView8 group) override {
        if (group.Length() > YahooBuddyListParser::kMaxGroupLength) __builtin_trap();
    }
    void OnListContact(StrView8 id, StrView8 group) override {
        if (id.IsEmpty() || id.Length() > YahooBuddyListParser::kMaxNameLength) __builtin_trap();
        if (group.Length() > YahooBuddyListParser::kMaxGroupLength) __builtin_trap();
        for (int32_t i = 0; i < id.Length(); ++i)
            if (id.CharAt(i) >= 'A' && id.CharAt(i) <= 'Z') __builtin_trap();
    }
    // A name too long is refused whole, never cut.
    void OnListRefused(StrView8 what, int32_t length) override {
        if (what.IsEmpty() || length < 0) __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the length of the pieces.
    const size_t piece = data[0] % 16 + 1;
    const StrView8 text(reinterpret_cast<const char*>(data + 1), static_cast<int32_t>(size - 1));
    YahooBuddyListParser parser;
    Checker checker;
    for (int32_t at = 0; at < text.Length(); at += static_cast<int32_t>(piece))
        parser.Feed(text.Mid(at, static_cast<int32_t>(piece)), checker);
    return 0;
}
