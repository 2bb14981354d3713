/*
 * The entry points of langpick.so, the messenger's setup library, as an installer calls them.
 * They follow the setup-library interface of the handheld package installer: the installer loads
 * the library, calls Install_Init before it copies the package's files and Install_Exit after,
 * and Uninstall_Init / Uninstall_Exit around removing them. All have C linkage and are looked up
 * by name (dlsym); the type names below are for the caller's function pointers.
 *
 * Install folders are 16-bit text (UTF-16, zero-terminated), without a trailing separator.
 * The parent window is an opaque handle: the native window id of the installer's own window,
 * or null when it has none (the setup dialog then has no owner).
 */
#ifndef QUILLO_SETUP_SETUP_ENTRY_POINTS_H
#define QUILLO_SETUP_SETUP_ENTRY_POINTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
typedef char16_t QuilloSetupChar16;
#else
typedef uint_least16_t QuilloSetupChar16;
#endif

typedef void* QuilloSetupWindow;

#define QUILLO_SETUP_LIBRARY_NAME "langpick.so"

/* Answers of the entry points. */
#define QUILLO_INSTALL_INIT_CONTINUE 0
#define QUILLO_INSTALL_INIT_CANCEL 1
#define QUILLO_INSTALL_EXIT_DONE 0
#define QUILLO_INSTALL_EXIT_UNINSTALL 1 /* undo the installation */
#define QUILLO_UNINSTALL_INIT_CONTINUE 0
#define QUILLO_UNINSTALL_INIT_CANCEL 1
#define QUILLO_UNINSTALL_EXIT_DONE 0

/* Before the files are copied. first_call is nonzero on the first call of an installation,
 * previously_installed when the application was installed before. */
typedef int32_t (*QuilloInstallInit)(QuilloSetupWindow parent, int32_t first_call,
                                     int32_t previously_installed,
                                     const QuilloSetupChar16* install_dir);

/* After the files are copied, with the number of folders, files, registry keys, registry values
 * and shortcuts the installer failed to create. */
typedef int32_t (*QuilloInstallExit)(QuilloSetupWindow parent, const QuilloSetupChar16* install_dir,
                                     uint32_t failed_dirs, uint32_t failed_files,
                                     uint32_t failed_reg_keys, uint32_t failed_reg_vals,
                                     uint32_t failed_shortcuts);

/* Before the installer removes the application's files. */
typedef int32_t (*QuilloUninstallInit)(QuilloSetupWindow parent,
                                       const QuilloSetupChar16* install_dir);

/* After they are removed. */
typedef int32_t (*QuilloUninstallExit)(QuilloSetupWindow parent);

/* langpick's own addition for installers run from scripts: names the interface language so that
 * Install_Exit asks nobody. tag is one of "eng", "it", "fr", "rus", "ger"; null forgets an earlier
 * choice. Returns the language's index (0 to 4), or -1 (and no choice) for an unknown tag. */
typedef int32_t (*QuilloInstallSetLanguage)(const char* tag);

#define QUILLO_INSTALL_INIT_SYMBOL "Install_Init"
#define QUILLO_INSTALL_EXIT_SYMBOL "Install_Exit"
#define QUILLO_UNINSTALL_INIT_SYMBOL "Uninstall_Init"
#define QUILLO_UNINSTALL_EXIT_SYMBOL "Uninstall_Exit"
#define QUILLO_INSTALL_SET_LANGUAGE_SYMBOL "Install_SetLanguage"

#ifdef __cplusplus
}
#endif

#endif /* QUILLO_SETUP_SETUP_ENTRY_POINTS_H */
