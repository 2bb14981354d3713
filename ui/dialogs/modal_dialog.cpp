/*
 * Builds a dialog window from the library, lets the derived class fill it and records how it
 * ended. Open and Run both start with Build, which routes commands to OnCommand and the finished
 * signal to outcome_. Accept and Reject only end the window; the signal is what turns kOpen into a
 * result.
 */
#include "ui/dialogs/modal_dialog.h"

#include <QWidget>

#include "lang/resource_ids.h"
#include "platform/qt/window_layout.h"
#include "ui/common/ui_text.h"

namespace quillo::ui {

ModalDialog::ModalDialog(const lang::ResourceLibrary& library, uint32_t template_id,
                         uint32_t menu_bar_id)
    : library_(library), template_id_(template_id), menu_bar_id_(menu_bar_id) {}

ModalDialog::~ModalDialog() = default;

bool ModalDialog::Build(QWidget* anchor) {
    // An object serves one dialog. A second call builds nothing and succeeds only while the first
    // window is still open; after it has ended, Run returns kFailed although Result keeps the real
    // outcome.
    if (dialog_ != nullptr) return IsOpen();
    std::unique_ptr<platform::ResourceDialog> dialog =
        platform::ResourceDialog::Create(library_, template_id_);
    if (dialog == nullptr || !dialog->SetMenuBar(menu_bar_id_)) {
        outcome_ = Outcome::kFailed;
        return false;
    }
    // dialog_ is set only once the menu bar is in place, so a failed build leaves it null. It must
    // be set before Fill, which reaches the controls through it.
    dialog_ = std::move(dialog);
    dialog_->setWindowTitle(Text(res::kStrTitle));
    dialog_->SetCommandHandler([this](uint32_t command) { OnCommand(command); });
    QObject::connect(dialog_.get(), &QDialog::finished, dialog_.get(), [this](int result) {
        // The first ending stands; a later finished signal cannot change it.
        if (outcome_ == Outcome::kOpen) {
            outcome_ = result == QDialog::Accepted ? Outcome::kAccepted : Outcome::kRejected;
        }
    });
    Fill();
    Place(anchor);
    return true;
}

void ModalDialog::Place(QWidget* anchor) {
    if (platform::IsCompactLayout()) {
        // Full-window pages: the dialogs cover the whole window they belong to.
        if (anchor != nullptr) dialog_->setGeometry(anchor->window()->geometry());
        return;
    }
    // Sized once filled, so that what the boxes show fits; centred over the window it serves.
    dialog_->FitToContent();
    if (anchor != nullptr) {
        QRect frame = dialog_->geometry();
        frame.moveCenter(anchor->window()->geometry().center());
        dialog_->move(frame.topLeft());
    }
}

bool ModalDialog::Open(QWidget* anchor) {
    if (!Build(anchor)) return false;
    dialog_->show();
    return true;
}

ModalDialog::Outcome ModalDialog::Run(QWidget* anchor,
                                      const std::function<void(ModalDialog&)>& on_shown) {
    if (!Build(anchor)) return Outcome::kFailed;
    // Modality takes effect only when set before the window first shows.
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->show();
    if (on_shown) on_shown(*this);
    // on_shown may already have ended the dialog. Calling exec then would show it again and wait
    // for a second ending.
    if (outcome_ == Outcome::kOpen) dialog_->exec();
    return outcome_;
}

void ModalDialog::BringToFront() {
    if (!IsOpen()) return;
    dialog_->raise();
    dialog_->activateWindow();
}

void ModalDialog::Accept() {
    if (dialog_ != nullptr) dialog_->accept();
}

void ModalDialog::Reject() {
    if (dialog_ != nullptr) dialog_->reject();
}

QString ModalDialog::Text(uint32_t string_id) const { return LibraryText(library_, string_id); }

}  // namespace quillo::ui
