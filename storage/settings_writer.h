// The settings file's bytes for a table: one "key:value\r" line per entry in table order; no line
// feed, no header.
#pragma once

#include <string>

#include "storage/settings_table.h"

namespace quillo {

std::string WriteSettings(const SettingsTable& table);

}  // namespace quillo
