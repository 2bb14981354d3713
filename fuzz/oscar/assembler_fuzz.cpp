// The frame assembler and the parsers of received frames on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "protocols/oscar/flap_assembler.h"
#include "protocols/oscar/icq_server_reply.h"
#include "protocols/oscar/incoming_message.h"
#include "protocols/oscar/login_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillo;
    // Kept across frames, so a later frame is assembled in the state the earlier ones left.
    oscar::FlapAssembler assembler;
    for (size_t i = 0; i < size; ++i) {
        if (!assembler.Feed(data[i])) continue;
        // Feed returns true when a frame is complete. The same body then goes to each parser
        // whatever the frame's channel, so parsers also meet bodies of other kinds.
        const ByteReader body = assembler.body();
        if (body.size() != assembler.length()) __builtin_trap();
        (void)oscar::ParseLoginReply(body, 0);
        (void)oscar::ParseLoginReply(body, oscar::kSnacHeaderSize);
        (void)oscar::ParseIncomingMessage(body, 1252);
        (void)oscar::ParseIcqServerReply(body, 1252);
    }
    return 0;
}
