#include "ui/main_window/service_status_bar.h"

#include <QPainter>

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
        icons[static_cast<size_t>(service - kFirstService)] =
            OwnStatusIcon(service, states_.ShownStatus(service));
    }
    return icons;
}

void ServiceStatusBar::paintEvent(QPaintEvent* event) {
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
