/*
 * Lets the user pick one of the service's base statuses and type a status text, and hands the pair
 * back in choice_. The constructor puts the starting kind and text there, Fill copies them into
 * the controls, and Confirm overwrites them only when its checks have passed, just before it
 * accepts. A cancelled dialog therefore still holds the starting values, so the outcome has to be
 * looked at before Choice is used.
 */
#include "ui/dialogs/custom_status_editor.h"

#include <QLineEdit>
#include <algorithm>

#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"
#include "platform/qt/list_control.h"
#include "ui/dialogs/base_statuses.h"
#include "ui/dialogs/typed_text.h"

namespace quillo::ui {

CustomStatusEditor::CustomStatusEditor(const lang::ResourceLibrary& library,
                                       DialogMessages& messages, int32_t service, int32_t kind,
                                       QString text)
    : ModalDialog(library, res::kDlgCustomEditor, res::kMenuOkCancel),
      messages_(messages),
      service_(service),
      choice_{kind, std::move(text)} {}

void CustomStatusEditor::Fill() {
    QWidget* list = Control(res::kCtlEditorStatus);
    // Entry 0 stays selected when no base status of the service equals the wanted kind.
    int selection = 0;
    for (const int32_t status : BaseStatusesOf(service_)) {
        const int index = platform::ListAdd(list, BaseStatusName(Library(), status), status);
        if (status == choice_.kind) selection = index;
    }
    platform::ListSelect(list, selection);
    auto* text = ControlAs<QLineEdit>(res::kCtlEditorText);
    if (text != nullptr) text->setText(choice_.text.left(kMaxText));
    // The locked list keeps the selection made above, and Confirm still reads the kind from it.
    if (service_ == kAol) {
        if (list != nullptr) list->setEnabled(false);
        if (text != nullptr) text->setFocus();
    } else if (list != nullptr) {
        list->setFocus();
    }
}

void CustomStatusEditor::OnCommand(uint32_t command) {
    if (command == res::kCmdOk) {
        Confirm();
    } else if (command == res::kCmdCancel) {
        Reject();
    }
}

void CustomStatusEditor::Confirm() {
    auto* box = ControlAs<QLineEdit>(res::kCtlEditorText);
    // Fill sets no length limit on the box, so the text is cut again here. A missing box reads as
    // empty text and ends in the message below.
    const QString text = box != nullptr ? box->text().left(kMaxText) : QString();
    if (text.isEmpty()) {
        messages_.Show(res::kStrCustomStatusEmpty, platform::MessageIcon::kInformation);
        return;
    }
    // Blanks alone say nothing, and control characters cannot go into the status file or a
    // protocol line: the text is selected for the user to change it.
    const bool blank = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
    if (blank || HasControlCharacter(text)) {
        if (box != nullptr) {
            box->selectAll();
            box->setFocus();
        }
        return;
    }
    QWidget* list = Control(res::kCtlEditorStatus);
    const int index = platform::ListSelection(list);
    // With nothing selected there is no kind to return: the dialog stays open and choice_ is
    // untouched.
    if (index < 0) return;
    choice_.kind = static_cast<int32_t>(platform::ListData(list, index));
    choice_.text = text;
    Accept();
}

}  // namespace quillo::ui
