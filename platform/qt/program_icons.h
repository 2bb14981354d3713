// The program's own pictures, by number: the status icons 230..276 and the bitmaps 280..296 (the
// group images 280..295 and their shared mask 296). All are 16x16 points and built into the
// program drawn at 1x, 2x and 3x (the mask at 1x only), so that they stay sharp on screens with
// more pixels per point.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace quillo::platform {

inline constexpr int kFirstProgramIcon = 230;
inline constexpr int kLastProgramIcon = 276;
inline constexpr int kFirstProgramBitmap = 280;
inline constexpr int kLastProgramBitmap = 296;
inline constexpr int kProgramImageSize = 16;

inline constexpr int kProgramImageScales = 3;

// The resource path of picture id drawn at scale (1 to 3), empty when the program has no picture
// of that number (or none at that scale).
QString ProgramImagePath(int id, int scale = 1);
// Null pictures for unknown numbers. The pixmap is the drawing for device_pixel_ratio (0: the
// application's), marked with its ratio so that it paints 16x16 points.
QPixmap ProgramPixmap(int id, qreal device_pixel_ratio = 0);
// Every drawing of the picture; the view picks the one for its screen.
QIcon ProgramIcon(int id);

}  // namespace quillo::platform
