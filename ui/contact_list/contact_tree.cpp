/*
 * Turns the tree's signals, key presses and context-menu requests into calls of the functions in
 * handlers_; any of these may be empty, so each is tested before its call. The signal lambdas look
 * handlers_ up when they run, so SetHandlers may come after construction or be called again. The
 * handlers for selection, Return, Delete and F2 get no item: they rely on the tree's current item,
 * which is settled before they run. Until ShowStatusTexts is first called, rows are drawn by Qt's
 * default delegate.
 */
#include "ui/contact_list/contact_tree.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "ui/contact_list/contact_item_delegate.h"

namespace quillo::ui {

ContactTree::ContactTree(QWidget* parent)
    : QTreeWidget(parent),
      plain_delegate_(new QStyledItemDelegate(this)),
      status_delegate_(new ContactItemDelegate(this)) {
    setObjectName(QStringLiteral("contact_list"));
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setFocusPolicy(Qt::StrongFocus);
    // This signal also comes when code changes the current item and when none is left, so the
    // handler must cope with an empty selection.
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        if (handlers_.selection_changed) handlers_.selection_changed();
    });
    // The first press of the double-click has already made the item current, so the Return handler
    // finds the right one.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item != nullptr && handlers_.return_pressed) handlers_.return_pressed();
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
    // An item under a closed node has no row, hence nothing to measure.
    if (row.isEmpty()) return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = row;
    // The style reserves room for the icon and the text only when these flags are set; without
    // them the text's left edge would come out wrong.
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = item.text(0);
    option.icon = item.icon(0);
    option.decorationSize = iconSize();
    const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    // The text's left edge, the row's top and bottom.
    const QRect area(text.left(), row.top(), text.width(), row.height());
    return QRect(viewport()->mapToGlobal(area.topLeft()), area.size());
}

void ContactTree::ShowStatusTexts(bool on) {
    // Two-line rows differ in height from the others.
    setUniformRowHeights(!on);
    // The view does not own its delegate; the one not in use lives on as the tree's child and can
    // be put back.
    setItemDelegate(on ? status_delegate_ : plain_delegate_);
}

// Return and Enter count with any modifier, as the keypad's Enter carries one of its own; Delete
// and F2 count only without. A null pointer means the key is left to QTreeWidget, while a key
// listed here is consumed even if its handler is empty.
void ContactTree::keyPressEvent(QKeyEvent* event) {
    const std::function<void()>* handler = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        handler = &handlers_.return_pressed;
    } else if (event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
            case Qt::Key_Delete:
                handler = &handlers_.delete_pressed;
                break;
            case Qt::Key_F2:
                handler = &handlers_.rename_pressed;
                break;
            default:
                break;
        }
    }
    if (handler == nullptr) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (*handler) (*handler)();
}

void ContactTree::contextMenuEvent(QContextMenuEvent* event) {
    // A mouse request takes the item under the pointer; one from the keyboard has no meaningful
    // pointer position and takes the current item.
    QTreeWidgetItem* item = event->reason() == QContextMenuEvent::Mouse
                                ? itemAt(viewport()->mapFromGlobal(event->globalPos()))
                                : currentItem();
    event->accept();
    if (item == nullptr) return;
    // This may run selection_changed first, so the menu handler already sees the new selection.
    setCurrentItem(item);
    if (handlers_.context_menu) handlers_.context_menu(event->globalPos());
}

}  // namespace quillo::ui
