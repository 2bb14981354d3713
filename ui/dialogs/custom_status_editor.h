// Custom status editor (dialog 278, menu bar 124): one of the service's base statuses and a
// status text. For AOL the status is away and cannot be changed.
#pragma once

#include <QString>
#include <cstdint>

#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/modal_dialog.h"

namespace quillo::ui {

// What the editor hands back.
struct CustomStatusChoice {
    int32_t kind = 0;
    QString text;
};

class CustomStatusEditor final : public ModalDialog {
  public:
    static constexpr int kMaxText = CustomStatus::kMaxText;

    // kind: the status to select, or 0 for the first one; text: the current text (empty for a
    // new custom status).
    CustomStatusEditor(const lang::ResourceLibrary& library, DialogMessages& messages,
                       int32_t service, int32_t kind, QString text);

    // The chosen status and text, once the dialog was accepted.
    const CustomStatusChoice& Choice() const { return choice_; }

  private:
    void Fill() override;
    void OnCommand(uint32_t command) override;
    void Confirm();

    DialogMessages& messages_;
    int32_t service_;
    CustomStatusChoice choice_;
};

}  // namespace quillo::ui
