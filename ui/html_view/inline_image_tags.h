// Image tags of the conversation HTML taken out of a piece of source, so that the display can
// put the pictures in itself. Qt's importer re-scans the structure of the whole document for
// every picture inserted with an HTML piece, which would make each new line cost as much as the
// conversation is long; a picture inserted as an image character costs nothing extra.
#pragma once

#include <QString>
#include <QStringList>

namespace quillo::ui {

// The character that stands for a picture in the source and in the document.
inline constexpr char16_t kImagePlaceholder = u'\uFFFC';

struct SeparatedImages {
    QString html;       // the source with every image tag replaced by kImagePlaceholder
    QStringList names;  // the tags' src values, in source order
};

// Takes every tag of the form <img src = NAME> (blanks around '=' optional, the value plain or
// quoted, nothing else in the tag) out of html. False when the source holds a tag of any other
// form, or already holds the placeholder character: such source is inserted as it is.
bool SeparateImageTags(const QString& html, SeparatedImages& out);

}  // namespace quillo::ui
