// About (dialog 186, menu bar 189): the program's version and build date. OK, Escape or the Back
// key close it.
#pragma once

#include "ui/dialogs/modal_dialog.h"

namespace quillo::ui {

class AboutDialog final : public ModalDialog {
  public:
    explicit AboutDialog(const lang::ResourceLibrary& library);

  private:
    void Fill() override;
    void OnCommand(uint32_t command) override;
};

}  // namespace quillo::ui
