/*
 * Maps picture numbers to built-in image files and loads them for a given screen density.
 * ProgramImagePath decides which number and scale combinations exist, and the other two functions
 * build on its empty result. ProgramPixmap picks one drawing and shares it through Qt's pixmap
 * cache, while ProgramIcon gathers the drawings for Qt to choose from.
 */
#include "platform/qt/program_icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>

namespace quillo::platform {

namespace {

QString SuffixOf(int scale) { return scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale); }

int ScaleFor(qreal ratio) {
    // Rounds up so that a drawing is shrunk rather than enlarged: 1.25 gives 2. The 0.01 absorbs
    // small inaccuracies, so 2.005 stays at 2, and 3.5 is capped at 3.
    return std::clamp(static_cast<int>(std::ceil(ratio - 0.01)), 1, kProgramImageScales);
}

}  // namespace

QString ProgramImagePath(int id, int scale) {
    if (scale < 1 || scale > kProgramImageScales) return {};
    // The shared mask serves only the list's 16x16 image table.
    if (id == kLastProgramBitmap && scale != 1) return {};
    if (id >= kFirstProgramIcon && id <= kLastProgramIcon) {
        return QStringLiteral(":/quillo/icons/icon_%1%2.png").arg(id).arg(SuffixOf(scale));
    }
    if (id >= kFirstProgramBitmap && id <= kLastProgramBitmap) {
        return QStringLiteral(":/quillo/icons/bitmap_%1%2.png").arg(id).arg(SuffixOf(scale));
    }
    return {};
}

QPixmap ProgramPixmap(int id, qreal device_pixel_ratio) {
    const qreal ratio = device_pixel_ratio > 0 ? device_pixel_ratio : qApp->devicePixelRatio();
    int scale = ScaleFor(ratio);
    QString path = ProgramImagePath(id, scale);
    // Picture 296 at scale 2 ends up here and falls back to its 1x drawing. An unknown number is
    // still empty after the second try.
    if (path.isEmpty()) {
        scale = 1;
        path = ProgramImagePath(id, 1);
    }
    if (path.isEmpty()) return {};
    QPixmap pixmap;
    // The status bar and the tree draw the same few pictures over and over.
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap.load(path);
        // Marked with the drawing's scale, not the screen's ratio: 32 pixels at scale 2 cover 16
        // points even on a 1.5 screen. Done before caching, so cached copies carry it too.
        pixmap.setDevicePixelRatio(scale);
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

QIcon ProgramIcon(int id) {
    QIcon icon;
    for (int scale = 1; scale <= kProgramImageScales; ++scale) {
        const QString path = ProgramImagePath(id, scale);
        if (!path.isEmpty() && QFile::exists(path)) {
            icon.addFile(path, QSize(kProgramImageSize, kProgramImageSize) * scale);
        }
    }
    return icon;
}

}  // namespace quillo::platform
