// The layout choice in the settings: key "Layout", value "desktop" (also when absent) or
// "compact".
#pragma once

#include "core/session/settings_access.h"
#include "platform/qt/window_layout.h"

namespace quillo::ui {

platform::WindowLayout StoredWindowLayout(const SettingsAccess& settings);
// Stores the choice and makes it the program's layout for the windows made from now on.
void StoreWindowLayout(SettingsAccess& settings, platform::WindowLayout layout);

}  // namespace quillo::ui
