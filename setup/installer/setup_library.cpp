/*
 * Opens a setup library and forwards each call to the entry point found in it by name. Load hands
 * out an object only when the four required pointers are set, so the calls through them need no
 * check. The object owns the dlopen handle, and the pointers are dead once the destructor has
 * closed it.
 */
#include "setup/installer/setup_library.h"

#include <dlfcn.h>

namespace quillo::setup {
namespace {

template <class Function>
Function Find(void* handle, const char* name) {
    return reinterpret_cast<Function>(::dlsym(handle, name));
}

}  // namespace

std::unique_ptr<SetupLibrary> SetupLibrary::Load(const std::string& path, std::string& error) {
    // A bare name would be searched for along the library path; only the named file is loaded.
    if (path.find('/') == std::string::npos) {
        error = "the setup library must be named by its path";
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail the load here rather than a call halfway through
    // an installation. RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : "cannot load " + path;
        return nullptr;
    }
    // From here the object owns the handle, so the early return below also closes the library.
    std::unique_ptr<SetupLibrary> library(new SetupLibrary(handle));
    library->install_init_ = Find<QuilloInstallInit>(handle, QUILLO_INSTALL_INIT_SYMBOL);
    library->install_exit_ = Find<QuilloInstallExit>(handle, QUILLO_INSTALL_EXIT_SYMBOL);
    library->uninstall_init_ = Find<QuilloUninstallInit>(handle, QUILLO_UNINSTALL_INIT_SYMBOL);
    library->uninstall_exit_ = Find<QuilloUninstallExit>(handle, QUILLO_UNINSTALL_EXIT_SYMBOL);
    library->set_language_ =
        Find<QuilloInstallSetLanguage>(handle, QUILLO_INSTALL_SET_LANGUAGE_SYMBOL);
    // set_language_ is left out of this test: a library without it still loads, and SetLanguage
    // then answers -1.
    if (library->install_init_ == nullptr || library->install_exit_ == nullptr ||
        library->uninstall_init_ == nullptr || library->uninstall_exit_ == nullptr) {
        error = path + " is not a setup library: an entry point is missing";
        return nullptr;
    }
    return library;
}

SetupLibrary::~SetupLibrary() { ::dlclose(handle_); }

// The null says there is no parent window, and the 1 marks the first call of an installation.
int32_t SetupLibrary::InstallInit(bool previously_installed, const std::u16string& folder) const {
    return install_init_(nullptr, 1, previously_installed ? 1 : 0, folder.c_str());
}

int32_t SetupLibrary::InstallExit(const std::u16string& folder,
                                  const InstallFailures& failures) const {
    return install_exit_(nullptr, folder.c_str(), failures.dirs, failures.files, failures.reg_keys,
                         failures.reg_vals, failures.shortcuts);
}

int32_t SetupLibrary::UninstallInit(const std::u16string& folder) const {
    return uninstall_init_(nullptr, folder.c_str());
}

int32_t SetupLibrary::UninstallExit() const { return uninstall_exit_(nullptr); }

int32_t SetupLibrary::SetLanguage(const std::string& tag) const {
    return set_language_ != nullptr ? set_language_(tag.c_str()) : -1;
}

}  // namespace quillo::setup
