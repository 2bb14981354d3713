/*
 * Goes through three environment variables in turn and answers true at the first one set and not
 * empty.
 */
#include "setup/display_check.h"

#include <cstdlib>
#include <initializer_list>

namespace quillo::setup {

bool HasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return true;
    }
    return false;
}

}  // namespace quillo::setup
