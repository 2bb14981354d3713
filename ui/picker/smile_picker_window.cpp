/*
 * Turns Qt events into calls on the picker model and carries out the action the model answers
 * with. The window keeps no selection of its own: a key changes the model, Act asks for a repaint,
 * and paintEvent reads the selected cell back from the model. Drawing and clicks share one shift
 * by the border width, so both must change together.
 */
#include "ui/picker/smile_picker_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace quillo::ui {

namespace {

// Return and the keypad's Enter count as one key. Unmapped keys become kOther and still reach the
// model.
PickerKey KeyOf(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return PickerKey::kReturn;
        case Qt::Key_Left:
            return PickerKey::kLeft;
        case Qt::Key_Right:
            return PickerKey::kRight;
        case Qt::Key_Up:
            return PickerKey::kUp;
        case Qt::Key_Down:
            return PickerKey::kDown;
        case Qt::Key_Escape:
            return PickerKey::kEscape;
        default:
            return PickerKey::kOther;
    }
}

// The alpha byte is 0, but QColor::fromRgb ignores alpha, so the frame is opaque.
constexpr QRgb kFrameColour = 0x0000FF;  // blue

}  // namespace

SmilePickerWindow::SmilePickerWindow(SmilePicker& picker, QPixmap grid, QWidget* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), picker_(picker), grid_(std::move(grid)) {
    setObjectName(QStringLiteral("smile_picker"));
    // Closing deletes the window through the event loop, so a handler that closes it through Act
    // still returns into a living object.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    const PickerLayout& layout = picker_.Layout();
    setFixedSize(layout.WindowWidth(), layout.WindowHeight());
}

void SmilePickerWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    // A 1-pixel outline reaches one pixel beyond the given size, hence the minus 1.
    painter.drawRect(0, 0, width() - 1, height() - 1);
    painter.translate(kBorder, kBorder);
    // The grid is as large as the whole window and would run over the right and bottom border. In
    // a window 100 wide, the clip leaves columns 1 to 98 to the grid and 0 and 99 to the border.
    painter.setClipRect(0, 0, width() - 2 * kBorder, height() - 2 * kBorder);
    painter.drawPixmap(0, 0, grid_);

    const PickerLayout& layout = picker_.Layout();
    const PickerPoint origin = layout.FrameOrigin(picker_.Selected());
    const int right = origin.x + layout.FrameWidth();
    const int bottom = origin.y + layout.FrameHeight();
    QPen frame(QColor::fromRgb(kFrameColour), 1, Qt::DashLine);
    painter.setPen(frame);
    const QPoint corners[] = {{origin.x, origin.y},
                              {right, origin.y},
                              {right, bottom},
                              {origin.x, bottom},
                              {origin.x, origin.y}};
    // drawPolyline does not close the shape, so the first corner is repeated as the fifth point.
    painter.drawPolyline(corners, 5);
}

void SmilePickerWindow::keyPressEvent(QKeyEvent* event) {
    event->accept();
    Act(picker_.KeyDown(KeyOf(*event)));
}

void SmilePickerWindow::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    // A held key produces repeated releases; the model gets KeyUp just for the real one, while
    // repeated presses do reach KeyDown.
    if (event->isAutoRepeat()) return;
    Act(picker_.KeyUp(KeyOf(*event)));
}

void SmilePickerWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    // A click at window pixel (10, 10) reaches the model as (9, 9).
    Act(picker_.LeftButtonDown(at.x() - kBorder, at.y() - kBorder));
}

void SmilePickerWindow::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    close();
}

void SmilePickerWindow::Act(PickerAction action) {
    switch (action) {
        case PickerAction::kRepaint:
            update();
            break;
        case PickerAction::kClose:
            close();
            break;
        case PickerAction::kNone:
            break;
    }
}

}  // namespace quillo::ui
