// Handing a package file to the application installer: a component folder next to the
// installer, a copy of the package and its description file there, then the installer itself.
#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"

namespace deskferry {

// The registry key whose default value names the application installer.
inline constexpr const char* kInstallerKey =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe";

inline constexpr const char* kNotCabMessage = "It's not WinCE CAB file.";
inline constexpr const char* kNoInstallerMessage =
    "Can't find Application Manager, Please install Microsoft ActiveSync.";
inline constexpr const char* kUnsafeNameMessage =
    "The package name cannot be used as a folder name.";

class HandOffUi {
  public:
    virtual ~HandOffUi() = default;
    virtual void Inform(const std::string& text) = 0;
};

class InstallerRunner {
  public:
    virtual ~InstallerRunner() = default;
    // Starts program with exactly these arguments (no shell) in folder, waits until it ends and
    // returns its exit code, or -1 when it could not be started.
    virtual int Run(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& folder) = 0;
};

enum class HandOffResult { kHandedOver, kNotCab, kNoInstaller, kUnsafeName, kFileError };

HandOffResult HandOffPackage(const std::string& package_path,
                             const quillo::platform::RegistryStore& registry,
                             InstallerRunner& runner, HandOffUi& ui);

}  // namespace deskferry
