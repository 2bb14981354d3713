// Where the install folder is recorded: the value "InstallDir" of the application's key in the
// local-machine hive of the registry store. The installer writes it, the setup library reads it
// at uninstall.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace quillo::setup {

inline constexpr std::string_view kApplicationKey = "Software\\Apps\\Brindlecor Quillo";
inline constexpr std::string_view kInstallDirValue = "InstallDir";

std::optional<std::string> RecordedInstallDir(const platform::RegistryStore& registry);
// Set and saved; false when either fails.
bool RecordInstallDir(platform::RegistryStore& registry, std::string_view folder);
// Removed and saved; true when there was nothing to remove.
bool ForgetInstallDir(platform::RegistryStore& registry);

}  // namespace quillo::setup
