/*
 * Swaps image tags for a placeholder character and collects their names, so that the n-th
 * placeholder belongs to the n-th name. A strict reader accepts a single tag form, and one tag it
 * cannot read makes the whole source fail. After a failure the output may be half filled, so the
 * caller has to go on with its own source.
 */
#include "ui/html_view/inline_image_tags.h"

namespace quillo::ui {

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

void SkipBlanks(const QString& html, qsizetype& at) {
    while (at < html.size() && IsBlank(html[at])) ++at;
}

// Reads "src = VALUE>" from at (just behind "<img"); on success at is behind the '>'.
bool ReadSource(const QString& html, qsizetype& at, QString& name) {
    // At least one blank has to follow "<img", which keeps a longer tag name such as "<image" from
    // matching.
    const qsizetype before_attribute = at;
    SkipBlanks(html, at);
    if (at == before_attribute) return false;
    if (html.mid(at, 3).compare(QLatin1String("src"), Qt::CaseInsensitive) != 0) return false;
    at += 3;
    SkipBlanks(html, at);
    if (at >= html.size() || html[at] != u'=') return false;
    ++at;
    SkipBlanks(html, at);
    if (at >= html.size()) return false;
    const QChar quote = html[at];
    qsizetype start = at;
    if (quote == u'"' || quote == u'\'') {
        start = ++at;
        while (at < html.size() && html[at] != quote) ++at;
        if (at >= html.size()) return false;
        name = html.mid(start, at - start);
        ++at;
    } else {
        while (at < html.size() && !IsBlank(html[at]) && html[at] != u'>') ++at;
        name = html.mid(start, at - start);
    }
    SkipBlanks(html, at);
    // A second attribute ends up here as a character other than '>' and is refused.
    if (name.isEmpty() || at >= html.size() || html[at] != u'>') return false;
    ++at;
    return true;
}

}  // namespace

bool SeparateImageTags(const QString& html, SeparatedImages& out) {
    out.html.clear();
    out.names.clear();
    // A placeholder already in the text would be taken for a picture and shift the names after it.
    if (html.contains(QChar(kImagePlaceholder))) return false;
    out.html.reserve(html.size());
    const QLatin1String tag("<img");
    qsizetype copied = 0;
    for (qsizetype at = html.indexOf(tag, 0, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(tag, copied, Qt::CaseInsensitive)) {
        qsizetype end = at + tag.size();
        QString name;
        if (!ReadSource(html, end, name)) return false;
        // For "a<img src=x>b", at is 1 and end is 12: "a" and the placeholder are copied, and "b"
        // follows as the tail.
        out.html.append(QStringView(html).mid(copied, at - copied));
        out.html.append(QChar(kImagePlaceholder));
        out.names.append(name);
        copied = end;
    }
    out.html.append(QStringView(html).mid(copied));
    return true;
}

}  // namespace quillo::ui
