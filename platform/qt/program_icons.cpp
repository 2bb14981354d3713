#include "platform/qt/program_icons.h"

#include <QPixmapCache>

namespace quillo::platform {

QString ProgramImagePath(int id) {
    if (id >= kFirstProgramIcon && id <= kLastProgramIcon) {
        return QStringLiteral(":/quillo/icons/icon_%1.png").arg(id);
    }
    if (id >= kFirstProgramBitmap && id <= kLastProgramBitmap) {
        return QStringLiteral(":/quillo/icons/bitmap_%1.png").arg(id);
    }
    return {};
}

QPixmap ProgramPixmap(int id) {
    const QString path = ProgramImagePath(id);
    if (path.isEmpty()) return {};
    QPixmap pixmap;
    // The status bar and the tree draw the same few pictures over and over.
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap.load(path);
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

QIcon ProgramIcon(int id) {
    const QPixmap pixmap = ProgramPixmap(id);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

}  // namespace quillo::platform
