// Rename contact (dialog 142, menu bar 124): shows the contact's id and name and takes a new
// name. An accepted dialog holds the renamed contact for the session manager.
#pragma once

#include "core/model/contact_record.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/modal_dialog.h"

namespace quillo::ui {

class RenameDialog final : public ModalDialog {
  public:
    RenameDialog(const lang::ResourceLibrary& library, DialogMessages& messages,
                 const ContactRecord& contact);

    // The contact with its new name, once the dialog was accepted.
    const ContactRecord& Contact() const { return contact_; }

  private:
    void Fill() override;
    void OnCommand(uint32_t command) override;

    DialogMessages& messages_;
    ContactRecord contact_;
};

}  // namespace quillo::ui
