#include "ui/contact_list/status_popup.h"

#include <QLabel>
#include <QWidget>

namespace quillo::ui {

namespace {

constexpr int kBorder = 1;   // the label's box frame
constexpr int kPadding = 1;  // between the frame and the text, so no glyph touches the frame
constexpr int kFrame = kBorder + kPadding;

}  // namespace

QString FitWithEllipsis(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    const QString dots = QStringLiteral("...");
    QString cut = text;
    while (!cut.isEmpty()) {
        cut.chop(1);
        // A surrogate pair goes as one character.
        if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
        if (metrics.horizontalAdvance(cut + dots) <= width) break;
    }
    return cut + dots;
}

StatusPopup::~StatusPopup() { Hide(); }

void StatusPopup::Show(QWidget& owner, const QString& text, QPoint top_left, int right) {
    Hide();
    const QFont font = owner.font();
    const QFontMetrics metrics(font);
    const QString shown = FitWithEllipsis(text, metrics, right - top_left.x() - 2 * kFrame);
    auto* label =
        new QLabel(&owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    label->setObjectName(QStringLiteral("status_popup"));
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setFocusPolicy(Qt::NoFocus);
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(kBorder);
    label->setMargin(kPadding);
    // A framed label indents its text by half an "x" unless told otherwise, which cut the last
    // character off the fitted width.
    label->setIndent(0);
    label->setFont(font);
    label->setAutoFillBackground(true);
    label->setText(shown);
    label->setFixedSize(metrics.horizontalAdvance(shown) + 2 * kFrame,
                        metrics.height() + 2 * kFrame);
    label->move(top_left);
    label->show();
    label_ = label;
}

void StatusPopup::Hide() { delete label_.data(); }

QString StatusPopup::Text() const { return label_ ? label_->text() : QString(); }

QWidget* StatusPopup::Window() const { return label_.data(); }

}  // namespace quillo::ui
