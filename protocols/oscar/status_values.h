// The user's and the contacts' status codes as ICQ writes them.
#pragma once

#include <cstdint>

#include "core/model/protocol_id.h"

namespace quillo::oscar {

constexpr uint16_t IcqStatusValue(int32_t status) {
    switch (status) {
        case kStatusBusy:
            return 0x0013;
        case kStatusFreeForChat:
            return 0x0020;
        case kStatusNotAvailable:
            return 0x0005;
        case kStatusAway:
            return 0x0001;
        case kStatusInvisible:
            return 0x0100;
        default:
            return 0x0000;
    }
}

constexpr int32_t StatusFromIcqValue(uint16_t value) {
    switch (value) {
        case 1:
            return kStatusAway;
        case 5:
            return kStatusNotAvailable;
        case 17:
        case 19:
            return kStatusBusy;
        case 32:
            return kStatusFreeForChat;
        case 256:
            return kStatusInvisible;
        default:
            return kStatusOnline;
    }
}

// Privacy modes of the server-side privacy item.
constexpr uint8_t kPrivacyInvisible = 3;
constexpr uint8_t kPrivacyVisible = 4;
// Typing notification states (0x04, 0x14).
constexpr uint16_t kTypingFinished = 0;
constexpr uint16_t kTypingPaused = 1;
constexpr uint16_t kTypingBegun = 2;

constexpr uint32_t kPrivacyRequestId = 0x00E50009;
constexpr uint32_t kPrivacyRestoreRequestId = 0x00E60009;

}  // namespace quillo::oscar
