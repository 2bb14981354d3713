/*
 * Saves and restores a window's geometry as five numbers whose keys are built from the caller's
 * prefix, so both calls have to use the same one. Restoring applies the size, then the place, then
 * the maximised state.
 */
#include "ui/common/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quillo::ui {

namespace {

using Key = StrBuf8<64>;

Key KeyOf(StrView8 prefix, StrView8 field) {
    Key key(prefix);
    key.Append(field);
    return key;
}

// Touching a screen's available area is enough; the frame need not fit on it.
bool OnSomeScreen(const QRect& frame) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(frame)) return true;
    }
    return false;
}

}  // namespace

void RestoreWindowGeometry(QWidget& window, const SettingsAccess& settings, StrView8 prefix,
                           QSize default_size) {
    const int width = static_cast<int>(settings.GetInt(KeyOf(prefix, "Width")));
    const int height = static_cast<int>(settings.GetInt(KeyOf(prefix, "Height")));
    // SaveWindowGeometry writes only positive sizes, so anything else counts as nothing stored,
    // and the place and the maximised flag are then ignored too.
    if (width <= 0 || height <= 0) {
        window.resize(default_size);
        return;
    }
    const QRect frame(static_cast<int>(settings.GetInt(KeyOf(prefix, "X"))),
                      static_cast<int>(settings.GetInt(KeyOf(prefix, "Y"))), width, height);
    window.resize(frame.size());
    if (OnSomeScreen(frame)) window.move(frame.topLeft());
    // Comes last, so that the size set above is the one the window returns to when it is restored.
    if (settings.GetInt(KeyOf(prefix, "Maximized")) != 0) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
}

void SaveWindowGeometry(const QWidget& window, SettingsAccess& settings, StrView8 prefix) {
    // A maximised window keeps the size it had before, for when it is restored.
    const bool maximized = window.isMaximized();
    const QRect frame = maximized ? window.normalGeometry() : window.geometry();
    if (frame.width() <= 0 || frame.height() <= 0) return;
    // pos() includes the window frame, as move() expects. geometry() does not, and using it would
    // shift a normal window by its frame at each start.
    const QPoint place = maximized ? frame.topLeft() : window.pos();
    settings.SetInt(KeyOf(prefix, "X"), place.x());
    settings.SetInt(KeyOf(prefix, "Y"), place.y());
    settings.SetInt(KeyOf(prefix, "Width"), frame.width());
    settings.SetInt(KeyOf(prefix, "Height"), frame.height());
    settings.SetInt(KeyOf(prefix, "Maximized"), maximized ? 1 : 0);
}

int StoredNumber(const SettingsAccess& settings, StrView8 key, int fallback) {
    // Zero and negative values count as not stored: 240 gives 240, 0 gives fallback.
    const int64_t value = settings.GetInt(key);
    return value > 0 ? static_cast<int>(value) : fallback;
}

}  // namespace quillo::ui
