// What the user-interface benchmarks share: one offscreen QApplication and the English
// language library.
#pragma once

#include "lang/resource_library.h"

namespace quillo::bench {

// Makes the application on first use.
void EnsureQtApplication();
// Handles what is queued now: layout and painting of what changed.
void ProcessEvents();
const lang::ResourceLibrary& EnglishLibrary();

}  // namespace quillo::bench
