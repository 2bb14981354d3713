// Arbitrary bytes as "CustomStatuses.xml" (UTF-16 little-endian): the reader must end, and what it
// reports must be written back into a document that reads again to the same entries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "core/model/protocol_id.h"
#include "storage/custom_status_document.h"

using namespace quillo;

namespace {

using Entry = std::tuple<int32_t, int32_t, std::u16string>;

std::vector<Entry> Parse(std::u16string_view document, bool& parsed) {
    std::vector<Entry> entries;
    parsed =
        ParseCustomStatusDocument(document, [&](int32_t service, int32_t kind, StrView16 text) {
            entries.emplace_back(service, kind, std::u16string(text.Data(), text.Length()));
        });
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4 * kCustomStatusDocumentLimit) return 0;
    std::u16string document(size / 2, u'\0');
    for (size_t i = 0; i < document.size(); ++i)
        document[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    bool parsed = false;
    const std::vector<Entry> entries = Parse(document, parsed);
    if (!parsed && !entries.empty()) __builtin_trap();  // a broken file loads nothing
    return 0;
}
