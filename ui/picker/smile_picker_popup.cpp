/*
 * Shows the emoticon grid in a pop-up and leaves the choice itself to the SmilePicker base. show
 * opens the base for a protocol, paints the pictures into one pixmap sized by the base's layout,
 * and gives that to a new window centred over the owner's top-level window. The window calls back
 * into this object for keys and clicks, so it must not outlive it.
 */
#include "ui/picker/smile_picker_popup.h"

#include <QApplication>

#include <QPainter>
#include <QWidget>

#include "presentation/emoticon_picture.h"
#include "presentation/picker_codes.h"
#include "ui/html_view/emoticon_image.h"
#include "ui/picker/smile_picker_window.h"

namespace quillo::ui {

SmilePickerPopup::SmilePickerPopup(QWidget& owner, TextInsertTarget& target)
    : SmilePicker(target), owner_(&owner) {}

// The guarded pointer is null if the window has already deleted itself, and deleting null does
// nothing.
SmilePickerPopup::~SmilePickerPopup() { delete window_.data(); }

QWidget* SmilePickerPopup::Window() const { return window_.data(); }

void SmilePickerPopup::show(int32_t protocol) {
    delete window_.data();
    if (!owner_) return;
    Open(protocol);
    window_ = new SmilePickerWindow(*this, ComposeGrid(), owner_);
    const QWidget& owner = *owner_->window();
    const QRect frame = owner.frameGeometry();
    const PickerPoint at =
        Layout().CentredOver(frame.left(), frame.top(), owner.width(), owner.height());
    window_->move(at.x, at.y);
    window_->show();
    window_->activateWindow();
    window_->setFocus(Qt::PopupFocusReason);
}

QPixmap SmilePickerPopup::ComposeGrid() const {
    const PickerLayout& layout = Layout();
    // Drawn at the screen's pixels per point, so the pictures stay sharp on larger scales.
    const qreal ratio = qApp->devicePixelRatio();
    // The size is in device pixels: at a ratio of 2, a layout of 100 by 80 gives 200 by 160, while
    // the painter goes on working in layout units.
    QPixmap grid(QSize(layout.WindowWidth(), layout.WindowHeight()) * ratio);
    grid.setDevicePixelRatio(ratio);
    grid.fill(Qt::white);
    QPainter painter(&grid);
    const std::span<const EmoticonPicture> pictures = EmoticonPictures();
    for (int32_t cell = 0; cell < layout.Cells(); ++cell) {
        const EmoticonPicture& picture = pictures[PickerPicture(cell)];
        const QImage image = EmoticonImage(picture, ratio);
        const PickerPoint origin = layout.PictureOrigin(cell);
        painter.drawImage(QRectF(origin.x, origin.y, picture.width, picture.height), image);
    }
    return grid;
}

}  // namespace quillo::ui
