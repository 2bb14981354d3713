// The "keep no history" option in the settings file: 1 stops keeping messages; what is kept
// stays until it is cleared. Missing (the default) keeps them.
#pragma once

#include <cstdint>

#include "core/session/settings_access.h"
#include "core/text/str.h"

namespace quillo::history {

inline constexpr StrView8 kNoHistoryKey = "NoHistory";

inline bool KeepsHistory(const SettingsAccess& settings) {
    return settings.GetInt(kNoHistoryKey) != 1;
}

// How many days a typed message may wait in the outbox for its service; missing or 0: 7.
inline constexpr StrView8 kOutboxDaysKey = "OutboxDays";

inline int32_t OutboxDays(const SettingsAccess& settings) {
    const int32_t days = settings.GetInt(kOutboxDaysKey);
    return days > 0 ? days : 7;
}

}  // namespace quillo::history
