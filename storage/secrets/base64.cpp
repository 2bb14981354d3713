#include "storage/secrets/base64.h"

#include <openssl/evp.h>

namespace quillo {

namespace {

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

bool Base64Decode(StrView8 text, std::vector<uint8_t>& out) {
    out.clear();
    const int32_t n = text.Length();
    if (n % 4 != 0) return false;
    // EVP_DecodeBlock skips blanks and reports padding as zero bytes: check the form here.
    int32_t padding = 0;
    for (int32_t i = 0; i < n; ++i) {
        const char c = text.Data()[i];
        if (c == '=') {
            if (i < n - 2) return false;
            ++padding;
        } else if (padding > 0 || !IsAlphabet(c)) {
            return false;
        }
    }
    if (n == 0) return true;
    out.resize(static_cast<size_t>(n / 4 * 3));
    const int decoded =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.Data()), n);
    if (decoded < 0 || decoded < padding) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(decoded - padding));
    return true;
}

}  // namespace quillo
