#include "setup/dialog/language_dialog.h"

#include <QApplication>
#include <QString>
#include <QWindow>
#include <memory>

#include "platform/qt/list_control.h"
#include "platform/qt/message_box.h"
#include "platform/qt/resource_dialog.h"
#include "setup/dialog/setup_resources.h"
#include "setup/language_table.h"

namespace quillo::setup {
namespace {

// The installer's window as a Qt window, so the dialog stays in front of it; none when there is
// no such window or the platform cannot wrap windows of other programs.
std::unique_ptr<QWindow> ForeignOwner(uintptr_t owner_window) {
    if (owner_window == 0) return nullptr;
    return std::unique_ptr<QWindow>(QWindow::fromWinId(static_cast<WId>(owner_window)));
}

}  // namespace

int RunLanguageDialog(const lang::ResourceLibrary& resources, uintptr_t owner_window) {
    const std::unique_ptr<QWindow> owner = ForeignOwner(owner_window);
    const std::unique_ptr<platform::ResourceDialog> dialog =
        platform::ResourceDialog::Create(resources, kLanguageDialogId);
    if (!dialog) return kNoLanguage;
    if (!dialog->SetMenuBar(kSoftKeyBarId)) {
        platform::ShowMessageBox(QStringLiteral("Can't create menu"), QStringLiteral("Error"),
                                 platform::MessageIcon::kNone);
        return kNoLanguage;
    }
    QWidget* list = dialog->Control(kLanguageListId);
    for (const LanguageRow& row : kLanguages) {
        platform::ListAdd(list, QString::fromUtf8(row.list_text.data(),
                                                  static_cast<qsizetype>(row.list_text.size())));
    }
    platform::ListSelect(list, kEnglish);
    platform::ResourceDialog& shown = *dialog;
    dialog->SetCommandHandler([&shown](uint32_t command) {
        if (command == kOkCommand) shown.accept();
    });
    // Escape is a close request: it keeps the selection, as OK does.
    dialog->SetEscapeHandler([&shown] { shown.accept(); });
    if (owner) {
        dialog->winId();  // makes the dialog's window so that it can name its owner
        if (QWindow* window = dialog->windowHandle()) window->setTransientParent(owner.get());
    }
    dialog->exec();
    // However the dialog ended (OK, Escape, the window's close button), the list holds the answer.
    return platform::ListSelection(list);
}

std::optional<int> AskLanguageInDialog(uintptr_t owner_window) {
    std::unique_ptr<QApplication> own_application;
    if (QCoreApplication::instance() == nullptr) {
        // QApplication keeps references to these for its lifetime.
        static int argc = 1;
        static char name[] = "langpick";
        static char* argv[] = {name, nullptr};
        own_application = std::make_unique<QApplication>(argc, argv);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return std::nullopt;
    }
    lang::ResourceLibrary resources;
    if (resources.Attach(&SetupResources()) != lang::OpenResult::kOk) return kNoLanguage;
    return RunLanguageDialog(resources, owner_window);
}

}  // namespace quillo::setup
