// Draws a contact of the desktop layout's list: the display name, and under it in a smaller,
// paler font the contact's status text when it has one. Rows without a status text stay one line.
#pragma once

#include <QStyledItemDelegate>

namespace quillo::ui {

// The item data role that carries a contact's status text.
inline constexpr int kStatusTextRole = Qt::UserRole + 1;

class ContactItemDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    static QFont StatusFont(const QFont& name_font);
};

}  // namespace quillo::ui
