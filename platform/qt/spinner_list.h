// The one-line list stepped through with the arrow keys (a list box with an up-down control):
// Left and Right move to the previous and next entry and wrap around at the ends.
#pragma once

#include <QComboBox>

namespace quillo::platform {

class SpinnerList : public QComboBox {
  public:
    explicit SpinnerList(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quillo::platform
