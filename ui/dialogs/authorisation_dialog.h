// The authorisation question (dialog 143, menu bar 185) for a contact that asks to see the
// user's presence: yes grants, no (or closing it any other way) refuses. The check box asks to
// add the contact to the list as well.
#pragma once

#include "core/model/contact_record.h"
#include "ui/dialogs/modal_dialog.h"

namespace quillo::ui {

class AuthorisationDialog final : public ModalDialog {
  public:
    AuthorisationDialog(const lang::ResourceLibrary& library, const ContactRecord& contact);

    // The contact with the answer as its code: 13 grant, 14 refusal (until yes is chosen).
    const ContactRecord& Answer() const { return answer_; }
    // Yes was chosen with the check box checked.
    bool AddToList() const { return add_to_list_; }

  private:
    void Fill() override;
    void OnCommand(uint32_t command) override;

    ContactRecord answer_;
    bool add_to_list_ = false;
};

}  // namespace quillo::ui
