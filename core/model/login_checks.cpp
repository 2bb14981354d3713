/*
 * Stateless checks on login text, each returning a plain yes or no. The screen name check takes
 * its upper length from the per-service table, while the address and control character checks
 * ignore the service and set no length limit of their own.
 */
#include "core/model/login_checks.h"

#include "core/model/protocol_id.h"

namespace quillo {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t MaxLoginLength(int32_t service) {
    switch (service) {
        case kIcq:
            return 20;
        case kAol:
            return 16;
        case kMsn:
            return 76;
        case kYahoo:
            return 87;
        case kJabber:
            return 66;
        case kGoogleTalk:
            return 80;
        default:
            return 100;
    }
}

bool IsValidScreenName(StrView8 name, int32_t service, bool allow_free_characters) {
    const int32_t n = name.Length();
    if (n < (allow_free_characters ? 3 : 4) || n > MaxLoginLength(service)) return false;
    // Reading the first character relies on the minimum length test above, which has already
    // turned away an empty name.
    if (!IsAsciiLetter(name.Data()[0])) return false;
    if (allow_free_characters) return true;
    for (int32_t i = 0; i < n; ++i) {
        const char c = name.Data()[i];
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_') return false;
    }
    return true;
}

bool IsValidAddress(StrView8 address) {
    const int32_t n = address.Length();
    const char* p = address.Data();
    int32_t at = -1;
    for (int32_t i = 0; i < n; ++i) {
        switch (p[i]) {
            case '@':
                if (at >= 0) return false;
                at = i;
                break;
            case '/':
            case '"':
            case '&':
            case ':':
            case '\\':
                return false;
            default:
                break;
        }
    }
    if (at < 0 || n == 0) return false;
    // An '@' was found, so n is at least 1 and p[n - 1] exists.
    if (!IsAsciiLetter(p[n - 1]) && !IsAsciiDigit(p[n - 1])) return false;
    return address.FindCharFrom(at + 2, '.') >= 0;
}

bool HasControlCharacters(StrView8 text) {
    // Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative where char is signed
    // and would count as control characters.
    for (int32_t i = 0; i < text.Length(); ++i)
        if (static_cast<unsigned char>(text.Data()[i]) < 0x20 || text.Data()[i] == 0x7F)
            return true;
    return false;
}

}  // namespace quillo
