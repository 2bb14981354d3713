// The program's own pictures, by number: the status icons 230..276 and the bitmaps 280..296 (the
// group images 280..295 and their shared mask 296). All are 16x16 and built into the program.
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

// The resource path of picture id, empty when the program has no picture of that number.
QString ProgramImagePath(int id);
// Null pictures for unknown numbers.
QPixmap ProgramPixmap(int id);
QIcon ProgramIcon(int id);

}  // namespace quillo::platform
