// A window's place and size kept in the settings under a prefix ("MainWindow" gives the keys
// "MainWindowX", "MainWindowY", "MainWindowWidth", "MainWindowHeight", "MainWindowMaximized"),
// so that the next start opens it where the user left it. A place that lies on no screen any
// more is dropped and the window keeps the size it is given.
#pragma once

#include <QSize>

#include "core/session/settings_access.h"
#include "core/text/str.h"

class QWidget;

namespace quillo::ui {

// Gives window its stored geometry, or default_size (at the window system's place) when none is
// stored. Call before the window is first shown.
void RestoreWindowGeometry(QWidget& window, const SettingsAccess& settings, StrView8 prefix,
                           QSize default_size);
void SaveWindowGeometry(const QWidget& window, SettingsAccess& settings, StrView8 prefix);

// A single number kept beside a window (a splitter's position); fallback when none is stored.
int StoredNumber(const SettingsAccess& settings, StrView8 key, int fallback);

}  // namespace quillo::ui
