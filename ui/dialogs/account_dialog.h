// Account settings (dialog 123, menu bar 124) of one service: login, password, server host and
// port, stored in the settings file on OK. Choosing another service in the list shows that
// service's stored account; edits not confirmed are dropped.
#pragma once

#include <cstdint>

#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/modal_dialog.h"

namespace quillo {
class SettingsStore;
}

namespace quillo::ui {

class AccountDialog final : public ModalDialog {
  public:
    AccountDialog(const lang::ResourceLibrary& library, SettingsStore& settings,
                  DialogMessages& messages, int32_t service);

  private:
    void Fill() override;
    void OnCommand(uint32_t command) override;

    void ShowAccount(int32_t service);
    // Checks the boxes and stores the account; returns the message string to show instead
    // (0 when stored).
    uint32_t Store();

    SettingsStore& settings_;
    DialogMessages& messages_;
    int32_t service_;
};

}  // namespace quillo::ui
