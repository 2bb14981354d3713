// Where the settings live: $XDG_CONFIG_HOME/Quillo, or ~/.config/Quillo when that variable is
// unset or not an absolute path.
#pragma once

#include <string>

namespace quillo {

// The folder for the current user; empty when neither variable nor a home folder is known.
std::string DefaultSettingsFolder();

// The same rule for given values of XDG_CONFIG_HOME and HOME (either may be null).
std::string SettingsFolderFor(const char* xdg_config_home, const char* home);

// Where kept data lives (the conversation history): $XDG_DATA_HOME/Quillo, or
// ~/.local/share/Quillo, by the same rule.
std::string DefaultDataFolder();
std::string DataFolderFor(const char* xdg_data_home, const char* home);

}  // namespace quillo
