/*
 * Writes the build date and the version into the dialog's labels, skipping a label that is not
 * there. The OK command accepts the dialog, while the Back key rejects it through an event filter
 * that Fill installs on the dialog.
 */
#include "ui/dialogs/about_dialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

#include "lang/resource_ids.h"
#include "ui/common/build_info.h"
#include "ui/dialogs/typed_text.h"

namespace quillo::ui {

namespace {

// Closes its dialog when the Back key comes up.
class BackKeyCloser final : public QObject {
  public:
    // Owned by the dialog.
    explicit BackKeyCloser(QDialog& dialog) : QObject(&dialog), dialog_(dialog) {}

    // Acts on the release and returns true to end its handling there; every other event, the press
    // of Back included, passes on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Back) {
            dialog_.reject();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QDialog& dialog_;
};

}  // namespace

AboutDialog::AboutDialog(const lang::ResourceLibrary& library)
    : ModalDialog(library, res::kDlgAbout, res::kMenuAbout) {}

void AboutDialog::Fill() {
    if (auto* date = ControlAs<QLabel>(res::kCtlAboutBuildDate)) {
        date->setText(WidenBytes(StrView8::FromCString(BuildDate())));
    }
    if (auto* version = ControlAs<QLabel>(res::kCtlAboutVersion)) {
        version->setText(WidenBytes(StrView8::FromCString(ProgramVersion())));
    }
    // As a child of the dialog the filter is deleted with it, so its reference to the dialog needs
    // no clearing.
    Dialog()->installEventFilter(new BackKeyCloser(*Dialog()));  // owned by the dialog
}

void AboutDialog::OnCommand(uint32_t command) {
    if (command == res::kCmdOk) Accept();
}

}  // namespace quillo::ui
