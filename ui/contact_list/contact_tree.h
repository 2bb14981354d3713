// The tree control of the contact list: one column, no header, no expand buttons or lines. It
// reports Return, selection changes and nodes opened or closed by the user; everything it shows
// is put in by the contact list view.
#pragma once

#include <QRect>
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
    };

    explicit ContactTree(QWidget* parent = nullptr);

    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

    // From the left edge of the item's text to its right edge, over the height of its row, in
    // screen coordinates; empty when the item is not shown.
    QRect TextRectOnScreen(const QTreeWidgetItem& item) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    Handlers handlers_;
};

}  // namespace quillo::ui
