// The HTML display of a chat window: a read-only QTextBrowser that a message view drives. It
// shows inline images only from its image source (the view's emoticon pictures, by exact name)
// and never reads files or follows links. A longer conversation costs no more per new line: new
// source is inserted at the end, and each line ends its own paragraph so that Qt lays out only
// what is new. What is inserted at once is one edit of the document, laid out once: a flood of
// lines shown in one turn of the event loop costs one layout of the new lines, not one per line.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTextBrowser>
#include <functional>

#include "core/text/str.h"
#include "presentation/display_control.h"
#include "presentation/emoticon_picture.h"

class QTextDocument;

namespace quillo::ui {

class HtmlDisplay final : public QTextBrowser, public DisplayControl {
  public:
    // The picture an image tag names, or null.
    using ImageSource = std::function<const EmoticonPicture*(StrView16 name)>;

    explicit HtmlDisplay(QWidget* parent = nullptr);

    // Without a source (the default) every picture is missing.
    void SetImageSource(ImageSource source);
    // Runs whenever the display has laid out new text (its scroll range changed).
    void SetLayoutDoneHandler(std::function<void()> handler) { layout_done_ = std::move(handler); }

    // DisplayControl
    void ClearContent() override;
    void AddHtml(StrView16 html) override;
    void EndOfSource() override;
    void ScrollToBottom() override;
    void ScrollPage(bool up) override;
    bool AppendHtml(StrView16 tail) override;

  protected:
    QVariant loadResource(int type, const QUrl& name) override;

  private:
    void InsertAtEnd(const QString& html);
    static void InsertPieces(QTextDocument& doc, const QList<QStringView>& pieces);
    static void InsertPiece(QTextDocument& doc, const QString& html);
    // Puts the named pictures in place of the placeholders in [from, to).
    static void PlaceImages(QTextDocument& doc, int from, int to, const QStringList& names);
    // A line break that ends the document becomes a paragraph end, so the next line starts a
    // paragraph of its own.
    static void EndParagraphAtLineBreak(QTextDocument& doc);

    ImageSource images_;
    // Every name asked for, with its picture (null for a name the source does not know).
    QHash<QString, QImage> decoded_;
    QString pending_;  // source added since the last EndOfSource
    std::function<void()> layout_done_;
};

}  // namespace quillo::ui
