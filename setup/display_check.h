// Whether the setup library shows its dialog or asks on the terminal: a dialog needs a display,
// which the environment names (an X display, a Wayland display, or a Qt platform chosen outright,
// such as "offscreen" for tests).
#pragma once

namespace quillo::setup {

bool HasDisplay();

}  // namespace quillo::setup
