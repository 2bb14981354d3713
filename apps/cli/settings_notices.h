// What quillo-cli says about its settings file, as {"error": ...} lines: passwords that could not
// be read at start, and saves that failed (a failure once, until a save succeeds again).
#pragma once

#include "apps/cli/line_output.h"
#include "storage/settings_autosave.h"
#include "storage/settings_store.h"

namespace quillo::cli {

inline constexpr std::string_view kPasswordNotStoredText =
    "the password could not be stored safely and will be asked again next time";

// One line per service whose stored password no key decrypts.
void ReportUnreadablePasswords(const SettingsStore& settings, const LineOutput& out);

// The line for a password that could not be stored safely.
void ReportPasswordNotStored(const LineOutput& out);

// A report for SettingsAutosave that prints what went wrong.
SettingsAutosave::Report SaveFailureReport(const SettingsStore& settings, LineOutput out);

}  // namespace quillo::cli
