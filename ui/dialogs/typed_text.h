// Text typed into the dialogs on its way into the model. Logins, ids, hosts, ports and passwords
// become 8-bit text by taking the low byte of each character, so the dialogs first make sure that
// this keeps every character and lets no control character through to a protocol line.
#pragma once

#include <QString>

#include "core/text/str.h"

namespace quillo::ui {

// Replaces out with the low byte of each UTF-16 unit of text, cut to out's capacity. Returns
// false, leaving out empty, when a unit does not fit a byte or the bytes hold a control
// character (CR, LF, NUL ...), so that nothing typed can end a protocol line early.
bool NarrowTypedText(const QString& text, EditStr8& out);

// Whether every unit is printable ASCII (blank to '~'): what logins, contact ids and host names
// may hold, since the services' wire formats take them as ASCII.
bool IsPrintableAscii(const QString& text);

// 8-bit text of the model shown in a box: each byte becomes the character of that number, the
// reverse of NarrowTypedText. (UTF-8 text goes through FromUtf8 and AssignUtf8 of
// ui/common/ui_text.h.)
QString WidenBytes(StrView8 bytes);

// Whether text holds a control character (names and status texts travel in protocol lines too).
bool HasControlCharacter(const QString& text);

}  // namespace quillo::ui
