/*
 * Serializes a table in two passes over the same entries: the first adds up the exact byte count,
 * the second appends into storage reserved once.
 */
#include "storage/settings_writer.h"

namespace quillo {

std::string WriteSettings(const SettingsTable& table) {
    size_t size = 0;
    table.ForEach([&](const SettingsEntry& e) {
        // The 2 counts the ':' and the '\r'.
        size += static_cast<size_t>(e.key.Length() + e.value.Length()) + 2;
    });
    std::string out;
    out.reserve(size);
    table.ForEach([&](const SettingsEntry& e) {
        out.append(e.key.Sv());
        out.push_back(':');
        out.append(e.value.Sv());
        out.push_back('\r');
    });
    return out;
}

}  // namespace quillo
