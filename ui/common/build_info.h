// The program's version and the date it was built, as the about box shows them.
#pragma once

namespace quillo::ui {

// "0.1"
const char* ProgramVersion();
// The compiler's date of the build, as "Dec 24 2026".
const char* BuildDate();

}  // namespace quillo::ui
