// The window program from its start to its end: the single-instance check (a running copy is
// brought to the front and this one ends), the language library "resourcelib.dll" from the
// program's own folder (without it: "Can't load resourcelib.dll" and the end), the application
// object, the event loop, and on the way out the settings.
#pragma once

#include <functional>

#include "core/session_manager/session_manager.h"
#include "platform/main_loop.h"

namespace quillo::ui {

// Needs a QApplication. Returns the program's exit code: 0, or 1 when the language library is
// missing.
int RunMessenger(platform::MainLoop& loop,
                 const std::function<void(SessionManager&)>& register_sessions);

}  // namespace quillo::ui
