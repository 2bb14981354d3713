/*
 * Keeps the install folder in one registry value; a change counts as done only when Save has
 * succeeded as well.
 */
#include "setup/install_record.h"

namespace quillo::setup {

using platform::RegistryStore;

std::optional<std::string> RecordedInstallDir(const RegistryStore& registry) {
    return registry.Get(RegistryStore::kLocalMachine, kApplicationKey, kInstallDirValue);
}

bool RecordInstallDir(RegistryStore& registry, std::string_view folder) {
    return registry.Set(RegistryStore::kLocalMachine, kApplicationKey, kInstallDirValue, folder) &&
           registry.Save();
}

bool ForgetInstallDir(RegistryStore& registry) {
    // With no value recorded there is nothing to change, so the store is not saved.
    if (!RecordedInstallDir(registry)) return true;
    return registry.Remove(RegistryStore::kLocalMachine, kApplicationKey, kInstallDirValue) &&
           registry.Save();
}

}  // namespace quillo::setup
