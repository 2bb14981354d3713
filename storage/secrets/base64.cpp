#include "storage/secrets/base64.h"

#include "core/text/base64.h"

namespace quillo {

// Byte-vector forms of the core base64 for the key and cipher code.
std::string Base64Encode(std::span<const uint8_t> bytes) {
    HeapStr8 out = HeapStr8::New(static_cast<int32_t>((bytes.size() + 2) / 3 * 4));
    AppendBase64(
        StrView8(reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size())),
        out);
    return out.ToStd();
}

bool Base64Decode(StrView8 text, std::vector<uint8_t>& out) {
    out.clear();
    HeapStr8 bytes = HeapStr8::New(text.Length() / 4 * 3);
    if (!DecodeBase64(text, bytes)) return false;
    out.assign(bytes.Data(), bytes.Data() + bytes.Length());
    return true;
}

}  // namespace quillo
