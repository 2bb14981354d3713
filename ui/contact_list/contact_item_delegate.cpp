/*
 * Leaves a row without a status text to the base class; for the others the style draws background
 * and icon, and the two text lines are drawn by hand. sizeHint and paint use the same role and the
 * same StatusFont, so the height reserved fits the lines drawn.
 */
#include "ui/contact_list/contact_item_delegate.h"

#include <QApplication>
#include <QPainter>

namespace quillo::ui {

namespace {

QString StatusTextOf(const QModelIndex& index) { return index.data(kStatusTextRole).toString(); }

}  // namespace

QFont ContactItemDelegate::StatusFont(const QFont& name_font) {
    QFont font = name_font;
    font.setBold(false);
    // A 10 point name gives an 8.5 point status line.
    font.setPointSizeF(name_font.pointSizeF() * 0.85);
    return font;
}

QSize ContactItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (!StatusTextOf(index).isEmpty()) {
        // Only the height grows; a status text wider than the row is elided in paint.
        size.rheight() += QFontMetrics(StatusFont(option.font)).height();
    }
    return size;
}

void ContactItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QString status = StatusTextOf(index);
    if (status.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // A copy, because option is const and initStyleOption fills in the text, icon and font of the
    // index.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString name = item.text;
    // Saved above and cleared here, or the style would draw the name as well.
    item.text.clear();
    QStyle* style = item.widget != nullptr ? item.widget->style() : QApplication::style();
    // Background, selection and icon as the style draws them; the two lines are drawn here.
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette::ColorRole role = selected ? QPalette::HighlightedText : QPalette::Text;
    const QFontMetrics name_metrics(item.font);
    const QFont status_font = StatusFont(item.font);
    const QFontMetrics status_metrics(status_font);
    // The painter also draws other rows, so the font and pen set below are put back at the end.
    painter->save();
    painter->setFont(item.font);
    painter->setPen(option.palette.color(role));
    const QRect name_line(text.left(), text.top(), text.width(), name_metrics.height());
    painter->drawText(name_line, Qt::AlignLeft | Qt::AlignVCenter,
                      name_metrics.elidedText(name, Qt::ElideRight, text.width()));
    painter->setFont(status_font);
    QColor pale = option.palette.color(role);
    pale.setAlphaF(selected ? 0.85 : 0.6);
    painter->setPen(pale);
    // QRect::bottom() is top + height - 1, hence the + 1: a name line with top 4 and height 16 has
    // bottom 19, and the status line starts at 20.
    const QRect status_line(text.left(), name_line.bottom() + 1, text.width(),
                            status_metrics.height());
    painter->drawText(status_line, Qt::AlignLeft | Qt::AlignVCenter,
                      status_metrics.elidedText(status, Qt::ElideRight, text.width()));
    painter->restore();
}

}  // namespace quillo::ui
