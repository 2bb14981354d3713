/*
 * Turns typed text into bytes and back, and tests it for characters that must not reach a protocol
 * line.
 */
#include "ui/dialogs/typed_text.h"

#include <algorithm>

#include "core/model/login_checks.h"

namespace quillo::ui {

bool NarrowTypedText(const QString& text, EditStr8& out) {
    out.Zero();
    // Only the part that fits is examined: with a capacity of 4, five units give the first four
    // and true, even if the fifth is above 0xFF.
    const int32_t length = static_cast<int32_t>(std::min<qsizetype>(text.size(), out.Capacity()));
    for (int32_t i = 0; i < length; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit > 0xFF) {
            out.Zero();
            return false;
        }
        out.AppendChar(static_cast<char>(unit));
    }
    if (HasControlCharacters(out)) {
        out.Zero();
        return false;
    }
    return true;
}

bool IsPrintableAscii(const QString& text) {
    // Empty text passes, so a caller that needs a value must test for that itself.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; });
}

QString WidenBytes(StrView8 bytes) { return QString::fromLatin1(bytes.Data(), bytes.Length()); }

bool HasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

}  // namespace quillo::ui
