// Add contact (dialog 141, menu bar 124): a connected service, a display name, the contact's id
// and one of the service's groups. An accepted dialog holds the new contact; the caller then
// reports a contact already in the list or hands it to the session manager.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/model/contact_record.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/modal_dialog.h"

namespace quillo {
class SettingsAccess;
}

namespace quillo::ui {

class AddContactDialog final : public ModalDialog {
  public:
    // given: a contact whose service and id the dialog starts with, or null.
    AddContactDialog(const lang::ResourceLibrary& library, DialogMessages& messages,
                     const ContactDirectory& directory, const SettingsAccess& settings,
                     const ContactRecord* given);

    // The contact to add, once the dialog was accepted.
    const ContactRecord& Contact() const { return contact_; }

  private:
    struct Refusal {
        uint32_t string_id = 0;
        platform::MessageIcon icon = platform::MessageIcon::kStop;
    };

    void Fill() override;
    void OnCommand(uint32_t command) override;

    void ServiceChanged();
    // Fills contact_ from the boxes; the message to show when they are refused.
    std::optional<Refusal> MakeContact();

    DialogMessages& messages_;
    const ContactDirectory& directory_;
    const SettingsAccess& settings_;
    std::optional<ContactRecord> given_;
    std::vector<ContactGroup> groups_;  // of the selected service, in the list's order
    ContactRecord contact_;
};

}  // namespace quillo::ui
