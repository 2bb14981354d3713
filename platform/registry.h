// A small registry: string values under hierarchical keys, kept in an INI-style file. The setup
// library records the install folder here and the desktop tool finds the application installer.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillo::platform {

class RegistryStore {
  public:
    // The hive names the file uses as the first part of every key.
    static constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE";
    static constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER";

    // The store of the current user: registry.ini in $XDG_CONFIG_HOME/Quillo (~/.config/Quillo).
    static std::string DefaultPath();

    // Reads the file at path; a missing or unreadable file gives an empty store.
    explicit RegistryStore(std::string path);

    // Keys compare without regard to case or leading backslashes, as registry keys do; the
    // empty value name is the key's default value.
    std::optional<std::string> Get(std::string_view hive, std::string_view key,
                                   std::string_view name) const;
    // Refuses names with '=' or line breaks and values with line breaks (they would change the
    // file's structure). Returns false then.
    bool Set(std::string_view hive, std::string_view key, std::string_view name,
             std::string_view value);
    bool Remove(std::string_view hive, std::string_view key, std::string_view name);

    // Writes the file (atomically); false when it cannot be written.
    bool Save() const;

    const std::string& path() const { return path_; }

  private:
    static std::string SectionName(std::string_view hive, std::string_view key);

    std::string path_;
    // section (normalised key) -> value name (lower case) -> {name as written, value}
    std::map<std::string, std::map<std::string, std::pair<std::string, std::string>>> sections_;
};

}  // namespace quillo::platform
