// The desktop's signals: sounds through libcanberra, vibration as the attention request of the
// program's windows (QApplication::alert).
#pragma once

#include "ui/notifications/signal_device.h"

struct ca_context;

namespace quillo::ui {

class DesktopSignals final : public SignalDevice {
  public:
    DesktopSignals() = default;
    ~DesktopSignals() override;
    DesktopSignals(const DesktopSignals&) = delete;
    DesktopSignals& operator=(const DesktopSignals&) = delete;

    void PlayFile(const std::string& path) override;
    void Vibrate(int32_t duration_ms) override;

  private:
    // Made on the first sound; null when libcanberra could not make one.
    ca_context* Context();

    ca_context* context_ = nullptr;  // owned
    bool tried_ = false;
};

}  // namespace quillo::ui
