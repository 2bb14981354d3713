#include "ui/contact_list/contact_tree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace quillo::ui {

ContactTree::ContactTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("contact_list"));
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        if (handlers_.selection_changed) handlers_.selection_changed();
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (handlers_.expansion_changed && item != nullptr)
            handlers_.expansion_changed(*item, true);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (handlers_.expansion_changed && item != nullptr)
            handlers_.expansion_changed(*item, false);
    });
}

QRect ContactTree::TextRectOnScreen(const QTreeWidgetItem& item) const {
    const QModelIndex index = indexFromItem(&item);
    const QRect row = visualRect(index);
    if (row.isEmpty()) return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = row;
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = item.text(0);
    option.icon = item.icon(0);
    option.decorationSize = iconSize();
    const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    // The text's left edge, the row's top and bottom.
    const QRect area(text.left(), row.top(), text.width(), row.height());
    return QRect(viewport()->mapToGlobal(area.topLeft()), area.size());
}

void ContactTree::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (handlers_.return_pressed) handlers_.return_pressed();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

}  // namespace quillo::ui
