// The top-level pieces of an HTML source: each element that stands at the outermost level
// (with everything inside it), and each run of text between such elements. The conversation's
// source is one such element per formatted text, so a whole conversation can be inserted piece
// by piece, each line in a paragraph of its own.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace quillo::ui {

// The pieces in order; together they are the whole source. Tags that enclose nothing (br, img,
// and any written as <.../>) do not open a level; a closing tag without its opening one ends
// the piece it is in.
QList<QStringView> TopLevelPieces(QStringView html);

}  // namespace quillo::ui
