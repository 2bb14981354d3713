// General options (dialog 292, menu bar 124): the contact list's two options, auto-connect,
// send by Enter, the reconnection attempts and the code page of legacy 8-bit text.
#pragma once

#include <optional>

#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/modal_dialog.h"

namespace quillo {
class SettingsStore;
}

namespace quillo::ui {

class OptionsDialog final : public ModalDialog {
  public:
    // "Attempts" must lie from 0 to this.
    static constexpr int32_t kMaxAttempts = 998;

    OptionsDialog(const lang::ResourceLibrary& library, SettingsStore& settings,
                  ListOptions& list_options, DialogMessages& messages);

  private:
    void Fill() override;
    void OnCommand(uint32_t command) override;

    void FillCodePages();
    // The attempts in the box; when they are out of range the box shows the nearest bound
    // outside it (0 or 999) and there is no value.
    std::optional<int32_t> ReadAttempts();
    void Store(int32_t attempts);

    SettingsStore& settings_;
    DialogMessages& messages_;
    ListOptions& list_options_;
    bool online_only_at_open_ = false;
};

}  // namespace quillo::ui
