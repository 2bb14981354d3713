// How the program's windows are laid out: "desktop" (the default) gives real dialogs sized to
// their content with the menu bar's commands as buttons, the main window's menu bar at the top
// and chats in a window of their own; "compact" suits small screens and narrow windows:
// full-window pages with a bar of soft keys at the bottom. Windows made after a change follow
// the new layout.
#pragma once

#include <QString>

namespace quillo::platform {

enum class WindowLayout { kDesktop, kCompact };

WindowLayout CurrentWindowLayout();
void SetWindowLayout(WindowLayout layout);
inline bool IsCompactLayout() { return CurrentWindowLayout() == WindowLayout::kCompact; }

// The setting's value for a layout and back; any other text is the desktop layout.
QString WindowLayoutName(WindowLayout layout);
WindowLayout WindowLayoutFromName(const QString& name);

}  // namespace quillo::platform
