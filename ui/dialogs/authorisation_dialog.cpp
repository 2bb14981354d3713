/*
 * Turns the chosen button into a result that outlives the choice: a copy of the contact whose code
 * is the answer, and a flag for adding it to the list.
 */
#include "ui/dialogs/authorisation_dialog.h"

#include <QCheckBox>
#include <QLabel>

#include "core/session/event_codes.h"
#include "lang/resource_ids.h"
#include "ui/common/ui_text.h"
#include "ui/dialogs/typed_text.h"

namespace quillo::ui {

AuthorisationDialog::AuthorisationDialog(const lang::ResourceLibrary& library,
                                         const ContactRecord& contact)
    : ModalDialog(library, res::kDlgAuthorisation, res::kMenuAuthorisation), answer_(contact) {
    // Refusal is set before any command can arrive, replacing the code the contact came with, so
    // closing without a button still leaves a valid answer.
    answer_.code = ImEvent::AuthorisationDeny;
}

void AuthorisationDialog::Fill() {
    if (auto* question = ControlAs<QLabel>(res::kCtlAuthQuestion)) {
        // The id comes from the network; the label shows it as plain text.
        question->setText(QStringLiteral("Do you want to authorize user ") + FromUtf8(answer_.id) +
                          QStringLiteral("?"));
    }
}

void AuthorisationDialog::OnCommand(uint32_t command) {
    if (command == res::kCmdYes) {
        answer_.code = ImEvent::AuthorisationGrant;
        const auto* box = ControlAs<QCheckBox>(res::kCtlAuthAddToList);
        // A missing check box counts as unchecked. Both results are stored before Accept.
        add_to_list_ = box != nullptr && box->isChecked();
        Accept();
    } else if (command == res::kCmdNo) {
        answer_.code = ImEvent::AuthorisationDeny;
        add_to_list_ = false;
        Reject();
    }
}

}  // namespace quillo::ui
