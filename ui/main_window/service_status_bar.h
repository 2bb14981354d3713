// The main window's status bar (control id 41394): after its own painting it draws one icon per
// service, the icon of the status ConnectionStates says to show.
#pragma once

#include <QStatusBar>
#include <array>

#include "core/model/protocol_id.h"
#include "ui/main_window/connection_states.h"

namespace quillo::ui {

class ServiceStatusBar final : public QStatusBar {
  public:
    static constexpr int kControlId = 41394;

    ServiceStatusBar(const ConnectionStates& states, QWidget* parent);

    // The icon numbers drawn at the last paint, ICQ first; what a test compares with the screen.
    std::array<int, kServiceCount> ShownIcons() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const ConnectionStates& states_;
};

}  // namespace quillo::ui
