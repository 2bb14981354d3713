// The chat window's HTML display: the whole document and its appended tails show the same
// thing; pictures come from the emoticon store by exact name and from nowhere else; every line
// ends a paragraph of its own; scrolling.
#include "ui/html_view/html_display.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <memory>
#include <vector>

#include "presentation/html_message_view.h"
#include "ui/html_view/html_pieces.h"
#include "ui/html_view/inline_image_tags.h"
#include "ui/html_view/message_area.h"
#include "ui_chat_support.h"

namespace quillo::ui {
namespace {

// The pictures of a document, in order, by name.
QStringList ImageNames(const QTextDocument& document) {
    // Walks every fragment of every block. Qt joins neighbouring characters of one format into a
    // single fragment, so the same picture twice in a row would give its name once; the tests keep
    // text between equal pictures or use different ones.
    QStringList names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) names << format.toImageFormat().name();
        }
    }
    return names;
}

class MessageAreaTest : public ::testing::Test {
  protected:
    // Small on purpose: the paging test needs 60 lines to overflow the view by more than one page.
    MessageAreaTest() { parent.resize(300, 200); }

    // The colour's low byte is red: 0x000000FF is checked below as QColor(0xFF, 0, 0).
    void Line(const char16_t* text, int32_t protocol = 3) {
        area.View().append(StrView16::FromCString(text), 0x000000FF, protocol, true);
    }
    HtmlDisplay& Display() { return *area.Display(); }

    // Declared before area, whose initialiser takes it: members are built in this order and
    // destroyed in reverse.
    QWidget parent;
    MessageArea area{parent};
};

TEST_F(MessageAreaTest, AppendedLinesShowWhatTheWholeDocumentShows) {
    Line(u"first :) line\n");
    Line(u"a<b & c>d\n");
    Line(u"(l) and :( at the end\n");
    const QString appended = Display().toPlainText();
    const QStringList appended_images = ImageNames(*Display().document());

    // The second display borrows the area's picture lookup, so both resolve names alike, and takes
    // the complete source in one piece where the first grew line by line.
    HtmlDisplay whole;
    whole.SetImageSource([this](StrView16 name) { return area.View().FindImage(name); });
    whole.AddHtml(area.View().Document());
    whole.EndOfSource();

    EXPECT_EQ(appended, whole.toPlainText());
    EXPECT_EQ(appended_images, ImageNames(*whole.document()));
    // Spelled out so that two displays which both lost their pictures could not pass as equal. The
    // order is that of the text: :) then (l) then :(.
    EXPECT_EQ(appended_images, (QStringList{"AmusedSmile", "HeartSmile", "SadSmile"}));
    EXPECT_TRUE(appended.contains(QStringLiteral("a<b & c>d")));
}

TEST_F(MessageAreaTest, EveryLineEndsItsOwnParagraph) {
    for (int i = 0; i < 5; ++i) Line(u"line\n");
    // Five lines and the empty paragraph the next one goes into: a new line never makes Qt
    // lay out the lines before it again.
    EXPECT_EQ(Display().document()->blockCount(), 6);
    // A line feed inside the text is a break within the paragraph, not a new block, so this adds
    // one to the six and not two.
    Line(u"two\nrows\n");
    EXPECT_EQ(Display().document()->blockCount(), 7);
}

// Each run of a document's text in one format, block by block: what the display shows.
struct Run {
    int block;
    QString text;
    QTextCharFormat format;
    bool operator==(const Run&) const = default;
};
std::vector<Run> Runs(const QTextDocument& document) {
    std::vector<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            runs.push_back({block.blockNumber(), it.fragment().text(), it.fragment().charFormat()});
    }
    return runs;
}

TEST_F(MessageAreaTest, LinesShownTogetherAreOneChangeAndLookAsIfShownOneByOne) {
    MessageArea one_by_one{parent};
    const auto add = [](MessageArea& to, int n, bool refresh_now) {
        const QString text = QStringLiteral("line %1 :) and (l) & <b>\n").arg(n);
        HtmlMessageView& view = to.View();
        view.setBold(n % 2 == 0);  // the own/other styles alternate
        view.append(StrView16(reinterpret_cast<const char16_t*>(text.utf16()),
                              static_cast<int32_t>(text.size())),
                    n % 2 == 0 ? 0x00FF0000 : 0x000000FF, 3, refresh_now);
    };
    add(area, 0, true);  // the display already shows a line: the rest is appended
    add(one_by_one, 0, true);
    int changes = 0;
    QObject::connect(Display().document(), &QTextDocument::contentsChange,
                     [&changes] { ++changes; });
    for (int n = 1; n <= 50; ++n) {
        add(area, n, false);
        add(one_by_one, n, true);
    }
    area.View().refresh();

    // Qt lays out what changed once per change: fifty lines, one layout.
    EXPECT_EQ(changes, 1);
    const QTextDocument& together = *Display().document();
    EXPECT_EQ(together.blockCount(), 52);  // a paragraph per line and one for the next
    for (int n = 0; n <= 50; ++n) {
        EXPECT_TRUE(
            together.findBlockByNumber(n).text().startsWith(QStringLiteral("line %1 ").arg(n)))
            << n;
    }
    EXPECT_EQ(Runs(together), Runs(*one_by_one.Display()->document()));
    EXPECT_EQ(ImageNames(together).size(), 102);
}

TEST_F(MessageAreaTest, PicturesKeepTheColourOfTheirText) {
    Line(u"x :) y\n");
    const QTextDocument& document = *Display().document();
    // The first block holds the whole line: the text before the picture, the picture itself and
    // the text after it are separate fragments, and each must carry the colour.
    for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        EXPECT_EQ(format.foreground().color(), QColor(0xFF, 0, 0))
            << it.fragment().text().toStdString();
    }
}

TEST_F(MessageAreaTest, PicturesComeFromTheStoreByExactName) {
    // The display's document asks the display for what it does not hold.
    QTextDocument& document = *Display().document();
    const QVariant found =
        document.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("WinkSmile")));
    ASSERT_TRUE(found.canConvert<QImage>());
    // size() counts pixels, so this is the 1x drawing.
    EXPECT_EQ(found.value<QImage>().size(), QSize(16, 16));
    // Nothing else is ever read: not another spelling, not a file, not a data URL.
    for (const char* name :
         {"winksmile", "NoSuchSmile", "/etc/passwd", "file:///etc/passwd",
          "qrc:/quillo/icons/icon_231.png", "data:image/png;base64,iVBORw0KGgo="}) {
        // A QVariant that holds no image converts to a null QImage, so an empty answer and a null
        // picture both pass.
        EXPECT_TRUE(
            document.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>().isNull())
            << name;
    }
    EXPECT_TRUE(document.resource(QTextDocument::StyleSheetResource, QUrl("/etc/passwd"))
                    .toByteArray()
                    .isEmpty());
}

TEST_F(MessageAreaTest, ClearEmptiesTheDisplayAndTheNextLinesStartAfresh) {
    Line(u"old\n");
    area.View().clear(true);
    EXPECT_TRUE(Display().document()->isEmpty());
    Line(u"new\n");
    // Trimmed because the empty paragraph waiting for the next line adds a line feed to the plain
    // text.
    EXPECT_EQ(Display().toPlainText().trimmed(), QStringLiteral("new"));
}

TEST_F(MessageAreaTest, EndsAtTheBottomAndPagesUpAndDown) {
    parent.show();
    for (int i = 0; i < 60; ++i) Line(u"a line that fills the view\n");
    // The scroll range follows from layout, which may still be waiting in the event queue.
    testing::DrainEvents();
    QScrollBar& bar = *Display().verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0);
    EXPECT_EQ(bar.value(), bar.maximum());
    // Positive pages go up towards older lines, negative ones down. The exact difference holds
    // only while the range is at least one page; otherwise the bar would stop at 0.
    area.View().scrollPage(1);
    EXPECT_EQ(bar.value(), bar.maximum() - bar.pageStep());
    area.View().scrollPage(-1);
    EXPECT_EQ(bar.value(), bar.maximum());
}

// In rest, # stands for the placeholder character. When separated is false, rest and names are not
// looked at.
struct TagCase {
    const char* html;
    bool separated;
    const char* rest;
    QStringList names;
};

TEST(SeparateImageTags, TakesOutTheConversationsImageTagsOnly) {
    const QString mark = QString(QChar(kImagePlaceholder));
    // A tag is taken only when src is its sole attribute; case, spaces and quotes may vary. One
    // tag of another form, without a value or without its closing bracket refuses the whole
    // source. Source with no tag at all counts as separated, with no names.
    const TagCase cases[] = {
        {"a<img src = AmusedSmile>b", true, "a#b", {"AmusedSmile"}},
        {"<img src=X><IMG SRC = \"Y\" >", true, "##", {"X", "Y"}},
        {"no pictures", true, "no pictures", {}},
        {"<img src = X width=3>", false, "", {}},
        {"<img alt=x>", false, "", {}},
        {"<img src = >", false, "", {}},
        {"<img src = X", false, "", {}},
        {"<imgsrc = X>", false, "", {}},
    };
    for (const TagCase& c : cases) {
        // Fresh for each case, so names cannot carry over from the one before.
        SeparatedImages out;
        EXPECT_EQ(SeparateImageTags(QString::fromUtf8(c.html), out), c.separated) << c.html;
        if (!c.separated) continue;
        EXPECT_EQ(out.html, QString::fromUtf8(c.rest).replace(u'#', mark)) << c.html;
        EXPECT_EQ(out.names, c.names) << c.html;
    }
    // Source that holds the placeholder itself is left to Qt's importer whole.
    SeparatedImages out;
    // A mark already in the text could not be told from one that replaced a tag.
    EXPECT_FALSE(SeparateImageTags(QStringLiteral("x") + mark, out));
}

TEST(TopLevelPieces, SplitsTheSourceBetweenItsOutermostElements) {
    struct Case {
        const char* html;
        QStringList pieces;
    };
    // Joined in order, the pieces of each case give back its source. br and img have no end tag
    // and open no level, so a run of them stays one piece, while plain text beside an element is a
    // piece of its own.
    const Case cases[] = {
        {"<font color=#FF0000><b><i>Ann (9:5 ): </i></b></font><font color=#000000>hi<br></font>",
         {"<font color=#FF0000><b><i>Ann (9:5 ): </i></b></font>",
          "<font color=#000000>hi<br></font>"}},
        {"<font>a <img src = X> b<br>c</font>", {"<font>a <img src = X> b<br>c</font>"}},
        {"text<b>bold</b>more", {"text", "<b>bold</b>", "more"}},
        {"<br><img src=X/>", {"<br><img src=X/>"}},
        {"<font>open", {"<font>open"}},  // an unclosed element is one last piece
        {"", {}},
    };
    for (const Case& c : cases) {
        QStringList pieces;
        // Kept in a named string because the pieces are views; they must not outlive the text they
        // point into.
        const QString html = QString::fromUtf8(c.html);
        for (const QStringView piece : TopLevelPieces(html)) pieces << piece.toString();
        EXPECT_EQ(pieces, c.pieces) << c.html;
    }
}

}  // namespace
}  // namespace quillo::ui
