// The pop-up of the emoticon picker: draws the composed grid and the selection frame and hands
// keys and clicks to the picker model. Client coordinates start inside its 1-pixel border.
#pragma once

#include <QPixmap>
#include <QWidget>

#include "presentation/smile_picker.h"

namespace quillo::ui {

class SmilePickerWindow final : public QWidget {
  public:
    SmilePickerWindow(SmilePicker& picker, QPixmap grid, QWidget* owner);

    static constexpr int kBorder = 1;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void Act(PickerAction action);

    SmilePicker& picker_;
    QPixmap grid_;
};

}  // namespace quillo::ui
