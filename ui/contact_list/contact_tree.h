// The tree control of the contact list: one column, no header, no expand buttons or lines. It
// reports Return and double-clicks, selection changes, nodes opened or closed by the user, the
// context menu and the Delete and F2 keys; everything it shows is put in by the contact list view.
#pragma once

#include <QRect>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <functional>

namespace quillo::ui {

class ContactTree final : public QTreeWidget {
  public:
    static constexpr int kControlId = 40054;

    struct Handlers {
        std::function<void()> return_pressed;
        std::function<void()> selection_changed;
        std::function<void(QTreeWidgetItem& item, bool expanded)> expansion_changed;
        // The item under the pointer is selected first.
        std::function<void(QPoint global_position)> context_menu;
        std::function<void()> delete_pressed;
        std::function<void()> rename_pressed;
    };

    explicit ContactTree(QWidget* parent = nullptr);

    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    // Desktop layout: each contact's status text in a second line under its name.
    void ShowStatusTexts(bool on);

    // From the left edge of the item's text to its right edge, over the height of its row, in
    // screen coordinates; empty when the item is not shown.
    QRect TextRectOnScreen(const QTreeWidgetItem& item) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    Handlers handlers_;
    QStyledItemDelegate* plain_delegate_;   // owned by the tree
    QStyledItemDelegate* status_delegate_;  // owned by the tree
};

}  // namespace quillo::ui
