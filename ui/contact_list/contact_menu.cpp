#include "ui/contact_list/contact_menu.h"

#include <QAction>
#include <QTimer>

#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"
#include "ui/common/ui_text.h"
#include "ui/main_window/main_window.h"

namespace quillo::ui {

namespace {

// The text of a main menu item, so that the list's menu reads as the main menu does.
QString MainMenuText(UiContext& context, uint32_t command) {
    auto* window = dynamic_cast<MainWindow*>(context.MainWindowWidget());
    const platform::CommandMenuBar* bar = window != nullptr ? window->CommandBar() : nullptr;
    const QAction* item = bar != nullptr ? bar->FindCommand(command) : nullptr;
    return item != nullptr ? item->text() : QString();
}

}  // namespace

std::unique_ptr<QMenu> MakeContactMenu(UiContext& context, const ContactRecord& contact) {
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("contact_menu"));
    const lang::ResourceLibrary& library = context.Library();
    const auto add = [&](const QString& text, uint32_t command) {
        if (text.isEmpty()) return;
        QAction* item = menu->addAction(text);
        item->setData(command);
        // Run once the menu has gone: the command may open a dialog or ask a question. The
        // main window outlives nothing it does not own, so it carries the call.
        QObject::connect(item, &QAction::triggered, menu.get(), [&context, command] {
            QWidget* window = context.MainWindowWidget();
            if (window == nullptr) return;
            QTimer::singleShot(0, window, [&context, command] { context.RunCommand(command); });
        });
    };
    add(LibraryText(library, res::kStrSendMessage), res::kCmdSendMessage);
    // Yahoo! and AOL contacts are not renamed (the command says so when asked).
    if (contact.protocol != kYahoo && contact.protocol != kAol) {
        add(MainMenuText(context, res::kCmdRenameContact), res::kCmdRenameContact);
    }
    add(MainMenuText(context, res::kCmdRemoveContact), res::kCmdRemoveAsk);
    menu->addSeparator();
    add(LibraryText(library, contact.blocked ? res::kStrUnblock : res::kStrBlock),
        contact.blocked ? res::kCmdUnblock : res::kCmdBlock);
    add(LibraryText(library, res::kStrAuthorise), res::kCmdAuthorise);
    return menu;
}

QMenu* ShowContactCommands(UiContext& context, const ContactRecord& contact, QPoint position) {
    QMenu* menu = MakeContactMenu(context, contact).release();
    // The menu goes by itself once closed, after its chosen item has been handled.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(position);
    return menu;
}

}  // namespace quillo::ui
