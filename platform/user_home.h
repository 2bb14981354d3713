// The user's home folder as the user database records it, for a process started without HOME.
#pragma once

#include <string>

namespace quillo::platform {

// Empty when the database has no entry for the user or no absolute home folder.
std::string HomeFromUserDatabase();

}  // namespace quillo::platform
