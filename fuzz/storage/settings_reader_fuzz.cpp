// Arbitrary bytes as a settings file. The reader must stay inside its limits, give the same table
// whatever the size of the pieces it is fed, and read back exactly what it writes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/settings_reader.h"
#include "storage/settings_writer.h"

using namespace quillo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the piece size of the second reading.
    const int32_t piece = data[0] + 1;
    const StrView8 file(reinterpret_cast<const char*>(data + 1), static_cast<int32_t>(size - 1));

    SettingsTable whole;
    ParseSettings(file, whole);
    whole.ForEach([](const SettingsEntry& e) {
        if (e.key.Length() > SettingsReader::kMaxText ||
            e.value.Length() > SettingsReader::kMaxText || e.key.FindChar(':') >= 0 ||
            e.key.FindChar('\r') >= 0 || e.value.FindChar('\r') >= 0)
            __builtin_trap();
    });

    SettingsTable pieces;
    SettingsReader reader(pieces);
    for (int32_t at = 0; at < file.Length(); at += piece) reader.Feed(file.Mid(at, piece));
    reader.Finish();
    const std::string written = WriteSettings(whole);
    if (WriteSettings(pieces) != written) __builtin_trap();

    SettingsTable again;
    ParseSettings(written, again);
    if (again.Size() != whole.Size() || WriteSettings(again) != written) __builtin_trap();
    return 0;
}
