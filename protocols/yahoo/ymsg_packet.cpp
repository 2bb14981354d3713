/*
 * Builds outgoing YMSG data and reads received numbers. A caller fills a body with AppendYmsgPair,
 * and WriteYmsgPacket then puts the big-endian header in front of it. Both check the room left
 * before writing, so separators and packets are never cut short.
 */
#include "protocols/yahoo/ymsg_packet.h"

namespace quillo {

int32_t YmsgSessionIdFor(uint8_t service, int32_t server_session_id) {
    switch (service) {
        case kYmsgLoginStart:
        case kYmsgChallenge:
            return 0;
        case kYmsgLoginAnswer:
            return kYmsgMagicSessionId;
        default:
            return server_session_id;
    }
}

bool AppendYmsgPair(EditStr8& body, StrView8 key, StrView8 value) {
    const int32_t frame = key.Length() + 2 * kYmsgSeparator.Length();
    if (frame > body.Free()) return false;
    body.Append(key);
    body.Append(kYmsgSeparator);
    // Keeps two bytes back for the closing separator. With 10 bytes free and key "1", 7 remain
    // after the key and its separator, so a value may have at most 5.
    const bool value_fits = value.Length() <= body.Free() - kYmsgSeparator.Length();
    if (value_fits) body.Append(value);
    body.Append(kYmsgSeparator);
    return value_fits;
}

bool AppendYmsgPair(EditStr8& body, StrView8 key, int64_t number) {
    // An int64_t takes at most 20 characters with its sign, so 24 always hold it.
    StrBuf8<24> text;
    text.SetDecimal(number);
    return AppendYmsgPair(body, key, text);
}

namespace {

void AppendU16(EditStr8& out, uint32_t v) {
    const char bytes[2] = {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
    out.Append(bytes, 2);
}

void AppendU32(EditStr8& out, uint32_t v) {
    AppendU16(out, v >> 16);
    AppendU16(out, v & 0xFFFF);
}

}  // namespace

bool WriteYmsgPacket(EditStr8& out, uint8_t service, int32_t status, int32_t session_id,
                     StrView8 body) {
    // Emptied before the size check, so a refused packet leaves nothing of an earlier one.
    out.Zero();
    if (body.Length() > 0xFFFF || kYmsgHeaderLength + body.Length() > out.Capacity()) return false;
    out.Append("YMSG");
    AppendU16(out, kYmsgVersion);
    AppendU16(out, 0);  // vendor id
    AppendU16(out, static_cast<uint32_t>(body.Length()));
    AppendU16(out, service);
    AppendU32(out, static_cast<uint32_t>(status));
    AppendU32(out, static_cast<uint32_t>(session_id));
    out.Append(body);
    return true;
}

int32_t YmsgNumber(StrView8 text) {
    // Unsigned, so that overflow wraps instead of being undefined. "4294967295" comes out as -1,
    // and "-1" as -29, because '-' counts as -3.
    uint32_t value = 0;
    for (int32_t i = 0; i < text.Length(); ++i)
        value =
            value * 10u + static_cast<uint32_t>(static_cast<unsigned char>(text.Data()[i]) - '0');
    return static_cast<int32_t>(value);
}

}  // namespace quillo
