// Moving text between the messenger's 16-bit strings and Qt strings.
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>

#include "core/text/str.h"

namespace quillo::platform {

inline QString ToQString(StrView16 text) { return QString::fromUtf16(text.Data(), text.Length()); }

// Replaces out with text, cut to out's capacity.
inline void AssignFromQString(const QString& text, EditStr16& out) {
    out.Assign(StrView16(reinterpret_cast<const char16_t*>(text.utf16()),
                         static_cast<int32_t>(std::min<qsizetype>(text.size(), INT32_MAX))));
}

// Texts put into menus at run time (custom statuses) are plain: a '&' is shown, not taken as a
// mnemonic. The library's own menu captions carry their mnemonics.
inline QString EscapeMnemonics(QString text) {
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
inline QString UnescapeMnemonics(QString text) {
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}
// The text a caption with mnemonics shows: a single '&' marks the next letter and is not shown,
// "&&" shows one '&'.
inline QString StripMnemonics(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown.append(text[i]);
    }
    return shown;
}

}  // namespace quillo::platform
