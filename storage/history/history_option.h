// The "keep no history" option in the settings file: 1 stops keeping messages; what is kept
// stays until it is cleared. Missing (the default) keeps them.
#pragma once

#include "core/session/settings_access.h"
#include "core/text/str.h"

namespace quillo::history {

inline constexpr StrView8 kNoHistoryKey = "NoHistory";

inline bool KeepsHistory(const SettingsAccess& settings) {
    return settings.GetInt(kNoHistoryKey) != 1;
}

}  // namespace quillo::history
