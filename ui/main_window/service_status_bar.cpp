/*
 * Draws a row of service icons over an ordinary Qt status bar and turns mouse positions back into
 * services. Painting, tooltips and clicks share the geometry of StatusIconRect, so a square is hit
 * where it is drawn. The bar decides neither the tooltip text nor what a click does: both come
 * from callbacks, and with none set it shows no tooltip and leaves clicks to the base class.
 */
#include "ui/main_window/service_status_bar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "platform/qt/program_icons.h"
#include "ui/common/status_icons.h"
#include "ui/main_window/status_icon_layout.h"

namespace quillo::ui {

ServiceStatusBar::ServiceStatusBar(const ConnectionStates& states, QWidget* parent)
    : QStatusBar(parent), states_(states) {
    setObjectName(QString::number(kControlId));
    // The size grip would sit over the last icons.
    setSizeGripEnabled(false);
    setMinimumHeight(kStatusIconSize + 6);
}

std::array<int, kServiceCount> ServiceStatusBar::ShownIcons() const {
    std::array<int, kServiceCount> icons{};
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        // Slot 0 belongs to kFirstService; paintEvent and SquareOf count the squares the same way.
        icons[static_cast<size_t>(service - kFirstService)] =
            OwnStatusIcon(service, states_.ShownStatus(service));
    }
    return icons;
}

void ServiceStatusBar::paintEvent(QPaintEvent* event) {
    // The base class paints first, since it would otherwise cover the icons.
    QStatusBar::paintEvent(event);
    QPainter painter(this);
    // The bar's own background: the colour under the icons before they are drawn.
    const QColor background = palette().color(backgroundRole());
    const std::array<int, kServiceCount> icons = ShownIcons();
    for (int i = 0; i < kServiceCount; ++i) {
        const QRect square = StatusIconRect(width(), height(), i);
        painter.fillRect(square, background);
        painter.drawPixmap(square, platform::ProgramPixmap(icons[static_cast<size_t>(i)]));
    }
}

}  // namespace quillo::ui

namespace quillo::ui {

namespace {

// Clicks a little beside a square still count: the squares are small.
constexpr int kClickMargin = 3;

}  // namespace

QRect ServiceStatusBar::SquareOf(int32_t service) const {
    return StatusIconRect(width(), height(), service - kFirstService);
}

int32_t ServiceStatusBar::ServiceAt(QPoint point) const {
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        const QRect square =
            SquareOf(service).adjusted(-kClickMargin, -kClickMargin, kClickMargin, kClickMargin);
        // The margin widens both sides: a square from x 100 to 115 accepts 97 to 118. Where
        // widened squares overlap, the lower service number wins.
        if (square.contains(point)) return service;
    }
    return 0;
}

bool ServiceStatusBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int32_t service = ServiceAt(help->pos());
        if (service != 0 && tooltip_text_) {
            QToolTip::showText(help->globalPos(), tooltip_text_(service), this, SquareOf(service));
        } else {
            QToolTip::hideText();
        }
        // Handled even when no square was hit, so the base class does not add a tooltip of its
        // own.
        return true;
    }
    return QStatusBar::event(event);
}

void ServiceStatusBar::mouseReleaseEvent(QMouseEvent* event) {
    // Other buttons count as no service and go on to the base class.
    const int32_t service =
        event->button() == Qt::LeftButton ? ServiceAt(event->position().toPoint()) : 0;
    if (service == 0 || !on_click_) {
        QStatusBar::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    on_click_(service, mapToGlobal(SquareOf(service).bottomLeft()));
}

}  // namespace quillo::ui
