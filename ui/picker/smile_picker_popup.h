// The emoticon picker as a pop-up window: the grid of the 25 pictures centred over its owner,
// the selection frame, keys and clicks as the picker model answers them. The window exists only
// while it is shown; it closes after a choice, on Escape, and when it loses the focus.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <cstdint>

#include "presentation/smile_picker.h"

class QWidget;

namespace quillo::ui {

class SmilePickerWindow;

class SmilePickerPopup final : public SmilePicker {
  public:
    // owner: the chat window, over which the grid is centred; target: its insert-text operation.
    SmilePickerPopup(QWidget& owner, TextInsertTarget& target);
    ~SmilePickerPopup() override;

    void show(int32_t protocol) override;

    // The pop-up while it is shown, else null.
    QWidget* Window() const;

  private:
    // The composed grid: white, with every picture in its cell.
    QPixmap ComposeGrid() const;

    QPointer<QWidget> owner_;
    QPointer<SmilePickerWindow> window_;  // deletes itself when it closes
};

}  // namespace quillo::ui
