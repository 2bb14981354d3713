// What one save of the settings costs on the loop thread (the autosave runs it there): the
// whole table written to a temporary file, flushed, renamed over the old one, the folder flushed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "storage/settings_store.h"

namespace {

void BM_SaveSettings(benchmark::State& state) {
    std::string folder = "/tmp/quillo-bench-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        quillo::SettingsStoreOptions options;
        options.use_secret_service = false;
        quillo::SettingsStore store(folder, std::move(options));
        store.SetText("Jabber_passwd", "a password to encrypt");
        int64_t attempts = 0;
        for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
            store.SetAttempts(static_cast<int32_t>(++attempts % 900));
            benchmark::DoNotOptimize(store.Save());
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

}  // namespace
