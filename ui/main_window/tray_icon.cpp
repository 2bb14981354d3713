/*
 * Builds the tray menu once, from the main window's own submenus and exit action, and redraws the
 * icon and tooltip whenever Refresh is called. Clicks and the show or hide item go out through the
 * command callback, while the picture is derived from the connection states and the unread count
 * passed in.
 */
#include "ui/main_window/tray_icon.h"

#include <QPainter>

#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"
#include "platform/qt/program_icons.h"
#include "ui/common/status_icons.h"
#include "ui/common/ui_text.h"

namespace quillo::ui {

namespace {

constexpr int kServiceMenus = 6;  // the status menu's first items: one submenu per service
constexpr int kTraySize = 32;     // drawn at this size; the tray scales it to its own
const QColor kUnreadMark(220, 40, 40);

}  // namespace

// The tray is looked for only here; the constructor itself does not test for one.
std::unique_ptr<TrayIcon> TrayIcon::CreateIfAvailable(
    const lang::ResourceLibrary& library, const ConnectionStates& states, QMenu* status_menu,
    QAction* exit, const std::function<void(uint32_t)>& command) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
    return std::make_unique<TrayIcon>(library, states, status_menu, exit, command);
}

TrayIcon::TrayIcon(const lang::ResourceLibrary& library, const ConnectionStates& states,
                   QMenu* status_menu, QAction* exit, const std::function<void(uint32_t)>& command)
    : library_(library), states_(states) {
    if (status_menu != nullptr) {
        const QList<QAction*> items = status_menu->actions();
        // Stops early when the menu has fewer items, and skips an item without a submenu. The
        // submenus are shared with the main window, not copied.
        for (int i = 0; i < kServiceMenus && i < items.size(); ++i) {
            if (QMenu* service = items[i]->menu()) menu_.addMenu(service);
        }
        menu_.addSeparator();
    }
    QAction* show_hide = menu_.addAction(LibraryText(library_, res::kStrShowHide));
    // TrayIcon is no QObject, so menu_ serves as the context that ends the connection when it is
    // destroyed. The lambda keeps its own copy of command, since the parameter is only a
    // reference.
    QObject::connect(show_hide, &QAction::triggered, &menu_,
                     [command] { command(res::kCmdShowHide); });
    if (exit != nullptr) menu_.addAction(exit);
    // The tray icon does not take ownership of the menu. As menu_ is declared before icon_, it is
    // destroyed after it.
    icon_.setContextMenu(&menu_);
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &menu_,
                     [command](QSystemTrayIcon::ActivationReason reason) {
                         // Only a plain click counts; other activation reasons, such as the
                         // context menu request, are ignored.
                         if (reason == QSystemTrayIcon::Trigger) command(res::kCmdShowHide);
                     });
    // Gives the icon a picture before it is first shown.
    Refresh(0);
    icon_.show();
}

void TrayIcon::Refresh(int unread) {
    // Stays in use when the loop finds no connected service. Otherwise the lowest-numbered
    // connected service decides, by its requested status.
    int icon_number = OwnStatusIcon(kIcq, kStatusOffline);
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        if (states_.IsConnected(service)) {
            icon_number = OwnStatusIcon(service, states_.RequestedStatus(service));
            break;
        }
    }
    QPixmap picture(kTraySize, kTraySize);
    // A new pixmap has undefined content, so it is cleared before drawing.
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is made into an icon.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawPixmap(QRect(0, 0, kTraySize, kTraySize),
                           platform::ProgramPixmap(icon_number, 2));
        if (unread > 0) {
            painter.setPen(Qt::white);
            painter.setBrush(kUnreadMark);
            // With size 32 this is a 15 by 15 circle at x 16, y 0, in the top right quarter; the
            // missing pixel leaves room for the outline.
            painter.drawEllipse(QRect(kTraySize / 2, 0, kTraySize / 2 - 1, kTraySize / 2 - 1));
        }
    }
    icon_.setIcon(QIcon(picture));
    QString tip = LibraryText(library_, res::kStrTitle);
    if (unread > 0) {
        tip += QLatin1Char('\n') + LibraryText(library_, res::kStrUnreadMessages) +
               QString::number(unread);
    }
    icon_.setToolTip(tip);
}

}  // namespace quillo::ui
