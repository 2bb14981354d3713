// The messenger in the desktop's tray: an icon showing the overall state (the status of the first
// connected service, grey while none is) with a mark while messages are unread, its tooltip,
// and a menu with each service's status menu, show or hide, and exit. Made only when the desktop
// has a tray; a click on the icon shows or hides the main window.
#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <memory>

#include "lang/resource_library.h"
#include "ui/main_window/connection_states.h"

namespace quillo::ui {

class TrayIcon {
  public:
    // Null when the desktop has no tray. status_menu and exit (the main window's status menu and
    // exit command, either may be null) outlive the tray icon; command receives 45004 (show or
    // hide).
    static std::unique_ptr<TrayIcon> CreateIfAvailable(
        const lang::ResourceLibrary& library, const ConnectionStates& states, QMenu* status_menu,
        QAction* exit, const std::function<void(uint32_t)>& command);
    TrayIcon(const lang::ResourceLibrary& library, const ConnectionStates& states,
             QMenu* status_menu, QAction* exit, const std::function<void(uint32_t)>& command);

    // Redraws the icon and the tooltip for the states and the number of unread messages.
    void Refresh(int unread);
    QSystemTrayIcon& Icon() { return icon_; }
    QMenu& Menu() { return menu_; }

  private:
    const lang::ResourceLibrary& library_;
    const ConnectionStates& states_;
    QMenu menu_;
    QSystemTrayIcon icon_;
};

}  // namespace quillo::ui
