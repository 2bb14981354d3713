/*
 * Returns the version constant and the date this file was compiled.
 */
#include "ui/common/build_info.h"

namespace quillo::ui {

const char* ProgramVersion() { return QUILLO_VERSION; }

const char* BuildDate() { return __DATE__; }

}  // namespace quillo::ui
