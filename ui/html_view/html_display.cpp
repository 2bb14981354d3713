#include "ui/html_view/html_display.h"

#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include "ui/html_view/emoticon_image.h"
#include "ui/html_view/html_pieces.h"
#include "ui/html_view/inline_image_tags.h"

namespace quillo::ui {

namespace {

QString ToQString(StrView16 text) { return QString::fromUtf16(text.Data(), text.Length()); }

}  // namespace

HtmlDisplay::HtmlDisplay(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("message_area"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setFocusPolicy(Qt::ClickFocus);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (layout_done_) layout_done_();
    });
}

void HtmlDisplay::SetImageSource(ImageSource source) {
    images_ = std::move(source);
    decoded_.clear();
}

void HtmlDisplay::ClearContent() {
    pending_.clear();
    clear();
}

void HtmlDisplay::AddHtml(StrView16 html) { pending_.append(ToQString(html)); }

void HtmlDisplay::EndOfSource() {
    if (pending_.isEmpty()) return;
    InsertAtEnd(std::exchange(pending_, QString()));
}

void HtmlDisplay::ScrollToBottom() {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void HtmlDisplay::ScrollPage(bool up) {
    verticalScrollBar()->triggerAction(up ? QAbstractSlider::SliderPageStepSub
                                          : QAbstractSlider::SliderPageStepAdd);
}

bool HtmlDisplay::AppendHtml(StrView16 tail) {
    EndOfSource();  // source added before goes first
    if (!tail.IsEmpty()) InsertAtEnd(ToQString(tail));
    return true;
}

void HtmlDisplay::InsertAtEnd(const QString& html) {
    const QList<QStringView> pieces = TopLevelPieces(html);
    if (!document()->isEmpty()) {
        InsertPieces(*document(), pieces);
        return;
    }
    // A whole conversation is built in a document of its own and laid out once when it is
    // shown, instead of after every piece.
    QTextDocument* shown = document();
    auto* fresh = new QTextDocument(this);
    fresh->setUndoRedoEnabled(false);
    fresh->setDefaultFont(shown->defaultFont());
    fresh->setDefaultStyleSheet(shown->defaultStyleSheet());
    fresh->setDefaultTextOption(shown->defaultTextOption());
    fresh->setDocumentMargin(shown->documentMargin());
    InsertPieces(*fresh, pieces);
    // Documents made here belong to the display; Qt deletes the first one itself.
    const QPointer<QTextDocument> replaced = shown;
    const bool made_here = shown->parent() == this;
    setDocument(fresh);
    if (made_here) delete replaced.data();
}

void HtmlDisplay::InsertPieces(QTextDocument& doc, const QList<QStringView>& pieces) {
    // Piece by piece, each line ending its own paragraph: Qt then never lays out again what is
    // there already, and pictures cost the same wherever they are (in one long paragraph every
    // picture would cost as much as the paragraph is long). All of it is one edit, so the
    // document is laid out once when the edit ends, not after every piece, picture and
    // paragraph end: a flood of lines shown in one turn costs one layout of the new lines.
    QTextCursor edit(&doc);
    edit.beginEditBlock();
    for (const QStringView piece : pieces) InsertPiece(doc, piece.toString());
    edit.endEditBlock();
}

void HtmlDisplay::InsertPiece(QTextDocument& doc, const QString& html) {
    QTextCursor cursor(&doc);
    cursor.setPosition(doc.characterCount() - 1);  // the end, without asking the layout
    const int start = cursor.position();
    SeparatedImages separated;
    if (SeparateImageTags(html, separated)) {
        cursor.insertHtml(separated.html);
        PlaceImages(doc, start, cursor.position(), separated.names);
    } else {
        cursor.insertHtml(html);
    }
    EndParagraphAtLineBreak(doc);
}

void HtmlDisplay::PlaceImages(QTextDocument& doc, int from, int to, const QStringList& names) {
    if (names.isEmpty()) return;
    // The inserted text read at once: one character per position, block ends included.
    QTextCursor range(&doc);
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    const QString text = range.selectedText();
    qsizetype next = 0;
    for (qsizetype offset = text.indexOf(QChar(kImagePlaceholder));
         offset >= 0 && next < names.size();
         offset = text.indexOf(QChar(kImagePlaceholder), offset + 1)) {
        const int at = from + static_cast<int>(offset);
        QTextCursor cursor(&doc);
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        // The picture keeps the colour and font of the text around it, as an imported tag does.
        QTextImageFormat image;
        image.merge(cursor.charFormat());
        image.setName(names[next++]);
        cursor.insertImage(image);  // replaces the placeholder: positions stay
    }
}

void HtmlDisplay::EndParagraphAtLineBreak(QTextDocument& doc) {
    const int last = doc.characterCount() - 2;  // the final paragraph separator is not text
    if (last < 0 || doc.characterAt(last) != QChar(QChar::LineSeparator)) return;
    QTextCursor cursor(&doc);
    cursor.setPosition(doc.characterCount() - 1);  // the end, without asking the layout
    cursor.deletePreviousChar();
    cursor.insertBlock();
}

QVariant HtmlDisplay::loadResource(int type, const QUrl& name) {
    // Whatever is not answered here must still be answered: an empty answer would make the
    // document read the name as a file or decode it as a data URL.
    if (type != QTextDocument::ImageResource) return QByteArray();
    const QString key = name.toString();
    if (const auto found = decoded_.constFind(key); found != decoded_.cend()) return *found;
    const EmoticonPicture* picture =
        images_ ? images_(StrView16(reinterpret_cast<const char16_t*>(key.utf16()),
                                    static_cast<int32_t>(key.size())))
                : nullptr;
    QImage image;
    if (picture != nullptr) image = EmoticonImage(*picture, devicePixelRatioF());
    decoded_.insert(key, image);
    return image;
}

}  // namespace quillo::ui
