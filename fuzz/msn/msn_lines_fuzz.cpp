// Arbitrary bytes through the MSN line reader, starting payloads the way the sessions do.
#include <cstddef>
#include <cstdint>

#include "protocols/msn/msn_line_reader.h"

// One reader takes the whole input, so each line is read in the state that earlier lines and
// payloads left.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillo::msn::MsnLineReader reader(2000);
    for (size_t i = 0; i < size; ++i) {
        if (reader.Feed(data[i]) != quillo::msn::MsnLineReader::Result::kLine) continue;
        const auto word = reader.Token(0);
        // The last token is taken as the payload length: "MSG a b 120" asks for 120.
        if (word.Sv() == "UBX" || word.Sv() == "MSG")
            reader.StartPayload(reader.Token(reader.TokenCount() - 1).ParseDecimal());
        for (int32_t t = 0; t < reader.TokenCount(); ++t)
            if (reader.Token(t).Length() > quillo::msn::MsnLineReader::kLineCapacity)
                __builtin_trap();
    }
    return 0;
}
