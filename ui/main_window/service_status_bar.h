// The main window's status bar (control id 41394): after its own painting it draws one icon per
// service, the icon of the status ConnectionStates says to show. Each square tells its service
// and state in a tooltip, and a click on it asks for that service's status menu.
#pragma once

#include <QStatusBar>
#include <QString>
#include <array>
#include <functional>

#include "core/model/protocol_id.h"
#include "ui/main_window/connection_states.h"

namespace quillo::ui {

class ServiceStatusBar final : public QStatusBar {
  public:
    static constexpr int kControlId = 41394;

    ServiceStatusBar(const ConnectionStates& states, QWidget* parent);

    // The tooltip of a service's square; the service clicked, with the screen position under
    // the square's bottom left corner.
    void SetTooltipText(std::function<QString(int32_t service)> text) {
        tooltip_text_ = std::move(text);
    }
    void SetClickHandler(std::function<void(int32_t service, QPoint position)> handler) {
        on_click_ = std::move(handler);
    }
    // The service whose square holds the point (bar coordinates), or 0.
    int32_t ServiceAt(QPoint point) const;
    QRect SquareOf(int32_t service) const;

    // The icon numbers drawn at the last paint, ICQ first; what a test compares with the screen.
    std::array<int, kServiceCount> ShownIcons() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    const ConnectionStates& states_;
    std::function<QString(int32_t service)> tooltip_text_;
    std::function<void(int32_t service, QPoint position)> on_click_;
};

}  // namespace quillo::ui
