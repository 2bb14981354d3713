/*
 * Steps a combo box with Left and Right, leaving other keys and an empty list to QComboBox.
 */
#include "platform/qt/spinner_list.h"

#include <QKeyEvent>

namespace quillo::platform {

SpinnerList::SpinnerList(QWidget* parent) : QComboBox(parent) {}

void SpinnerList::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0 || count() == 0) {
        QComboBox::keyPressEvent(event);
        return;
    }
    const int current = currentIndex();
    if (current < 0) {
        setCurrentIndex(step > 0 ? 0 : count() - 1);
    } else {
        // Adding count() avoids a negative remainder: with 5 entries, Left on 0 gives (0 - 1 + 5)
        // % 5 = 4.
        setCurrentIndex((current + step + count()) % count());
    }
    event->accept();
}

}  // namespace quillo::platform
