/*
 * Works on its own copy of the contact and changes the name there only when the typed one passes
 * the checks, so a cancelled or refused entry leaves the copy as it came.
 */
#include "ui/dialogs/rename_dialog.h"

#include <QLabel>
#include <QLineEdit>

#include "core/model/login_checks.h"
#include "lang/resource_ids.h"
#include "ui/common/ui_text.h"
#include "ui/dialogs/typed_text.h"

namespace quillo::ui {

RenameDialog::RenameDialog(const lang::ResourceLibrary& library, DialogMessages& messages,
                           const ContactRecord& contact)
    : ModalDialog(library, res::kDlgRename, res::kMenuOkCancel),
      messages_(messages),
      contact_(contact) {}

void RenameDialog::Fill() {
    if (auto* id = ControlAs<QLabel>(res::kCtlRenameId)) id->setText(FromUtf8(contact_.id));
    if (auto* name = ControlAs<QLabel>(res::kCtlRenameCurrentName)) {
        name->setText(FromUtf8(contact_.name));
    }
    if (QWidget* new_name = Control(res::kCtlRenameNewName)) new_name->setFocus();
}

void RenameDialog::OnCommand(uint32_t command) {
    if (command == res::kCmdCancel) {
        Reject();
        return;
    }
    if (command != res::kCmdOk) return;
    const auto* box = ControlAs<QLineEdit>(res::kCtlRenameNewName);
    // A missing box reads as an empty name, which the next test refuses.
    const QString name = box != nullptr ? box->text() : QString();
    // size() counts UTF-16 units, so a character outside the basic plane uses up two of the
    // protocol's limit. After the message the dialog stays open with the typed text.
    if (name.isEmpty() || name.size() > MaxLoginLength(contact_.protocol) ||
        HasControlCharacter(name)) {
        messages_.Show(res::kStrInvalidName, platform::MessageIcon::kExclamation);
        return;
    }
    AssignUtf8(name, contact_.name);
    Accept();
}

}  // namespace quillo::ui
