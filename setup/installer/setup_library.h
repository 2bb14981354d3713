// The installer's handle on a setup library: the shared object opened by its path, with its entry
// points looked up once. The library stays loaded for the handle's lifetime.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "setup/setup_entry_points.h"

namespace quillo::setup {

// What the installer failed to create, as Install_Exit is told.
struct InstallFailures {
    uint32_t dirs = 0;
    uint32_t files = 0;
    uint32_t reg_keys = 0;
    uint32_t reg_vals = 0;
    uint32_t shortcuts = 0;

    uint32_t Total() const { return dirs + files + reg_keys + reg_vals + shortcuts; }
};

class SetupLibrary {
  public:
    // None, with the reason in error, when path (which must name a folder) is no loadable library
    // or lacks one of the four entry points.
    static std::unique_ptr<SetupLibrary> Load(const std::string& path, std::string& error);
    ~SetupLibrary();
    SetupLibrary(const SetupLibrary&) = delete;
    SetupLibrary& operator=(const SetupLibrary&) = delete;

    // folder is zero-terminated 16-bit text. The installer has no window of its own.
    int32_t InstallInit(bool previously_installed, const std::u16string& folder) const;
    int32_t InstallExit(const std::u16string& folder, const InstallFailures& failures) const;
    int32_t UninstallInit(const std::u16string& folder) const;
    int32_t UninstallExit() const;
    // The language's index, or -1 when the library does not know the tag or cannot be told one.
    int32_t SetLanguage(const std::string& tag) const;

  private:
    explicit SetupLibrary(void* handle) : handle_(handle) {}

    void* handle_;
    QuilloInstallInit install_init_ = nullptr;
    QuilloInstallExit install_exit_ = nullptr;
    QuilloUninstallInit uninstall_init_ = nullptr;
    QuilloUninstallExit uninstall_exit_ = nullptr;
    QuilloInstallSetLanguage set_language_ = nullptr;  // optional
};

}  // namespace quillo::setup
