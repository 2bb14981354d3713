// The protocol sessions built into the programs, registered with the session manager.
#pragma once

#include "core/session_manager/session_manager.h"

namespace quillo {

// Registers a factory for every service whose protocol this build contains; a service without
// one reports that it cannot be started.
void RegisterSessionFactories(SessionManager& manager);

}  // namespace quillo
