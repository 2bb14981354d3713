/*
 * Cuts an HTML source into its outermost elements and the text between them, in one forward scan
 * that tracks nesting depth alone. Opening and closing names are not matched: a closing tag lowers
 * the depth whatever it names. The pieces are views into the caller's string, which has to stay
 * alive and unchanged while they are used.
 */
#include "ui/html_view/html_pieces.h"

namespace quillo::ui {

namespace {

// Whether the tag at html[at] == '<' (up to end, its '>') opens a level.
bool OpensLevel(QStringView tag) {
    if (tag.size() < 3 || tag[1] == u'/' || tag[1] == u'!' || tag[1] == u'?') return false;
    if (tag[tag.size() - 2] == u'/') return false;
    qsizetype name_end = 1;
    while (name_end < tag.size() && tag[name_end].isLetterOrNumber()) ++name_end;
    const QStringView name = tag.mid(1, name_end - 1);
    return name.compare(QLatin1String("br"), Qt::CaseInsensitive) != 0 &&
           name.compare(QLatin1String("img"), Qt::CaseInsensitive) != 0 &&
           name.compare(QLatin1String("hr"), Qt::CaseInsensitive) != 0;
}

}  // namespace

QList<QStringView> TopLevelPieces(QStringView html) {
    QList<QStringView> pieces;
    qsizetype start = 0;
    int depth = 0;
    qsizetype at = 0;
    while (at < html.size()) {
        if (html[at] != u'<') {
            const qsizetype next = html.indexOf(u'<', at);
            at = next < 0 ? html.size() : next;
            continue;
        }
        const qsizetype close = html.indexOf(u'>', at);
        if (close < 0) break;  // an unfinished tag belongs to the last piece
        const QStringView tag = html.mid(at, close + 1 - at);
        // At depth 0 the text before an opening element becomes its own piece: "a<b>c</b>d" gives
        // "a", "<b>c</b>" and "d".
        if (depth == 0 && at > start && OpensLevel(tag)) {
            pieces.append(html.mid(start, at - start));  // text before the element
            start = at;
        }
        if (OpensLevel(tag)) {
            ++depth;
        } else if (tag.size() > 1 && tag[1] == u'/' && depth > 0) {
            --depth;
        }
        at = close + 1;
        // Tested after the decrement, with at already behind the tag, so a piece includes its
        // closing tag.
        if (depth == 0 && tag.size() > 1 && tag[1] == u'/') {
            pieces.append(html.mid(start, at - start));
            start = at;
        }
    }
    if (start < html.size()) pieces.append(html.mid(start));
    return pieces;
}

}  // namespace quillo::ui
