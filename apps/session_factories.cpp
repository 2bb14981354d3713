#include "apps/session_factories.h"

namespace quillo {

void RegisterSessionFactories(SessionManager& manager) {
    // Each protocol adds its factory here as it joins the build.
    (void)manager;
}

}  // namespace quillo
