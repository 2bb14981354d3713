// Arbitrary bytes as the registry file: reading must end, and a store saved and read again must
// answer as the store it was saved from.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_temp_file.h"
#include "platform/registry.h"

using quillo::platform::RegistryStore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    RegistryStore store(quillo::fuzzing::WriteTempFile("registry.ini", data, size));
    constexpr std::string_view kKey = "Software\\Quillo";
    store.Set(RegistryStore::kCurrentUser, kKey, "InstallDir", "/opt/quillo");
    const auto before = store.Get(RegistryStore::kLocalMachine, kKey, "");
    if (!store.Save()) return 0;
    RegistryStore again(store.path());
    if (again.Get(RegistryStore::kCurrentUser, kKey, "InstallDir") != "/opt/quillo")
        __builtin_trap();
    if (again.Get(RegistryStore::kLocalMachine, kKey, "") != before) __builtin_trap();
    return 0;
}
