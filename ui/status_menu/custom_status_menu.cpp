/*
 * Places custom status texts in the service submenus and takes them out again. The first text for
 * a status turns its plain item into a submenu, and removing the last one turns it back. Items are
 * found by position, so each swap must leave the other statuses where they were. placed_ remembers
 * the service and kind behind each command, which is how Remove finds the submenu to fold up.
 */
#include "ui/status_menu/custom_status_menu.h"

#include <QAction>
#include <algorithm>

#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"
#include "platform/qt/qt_text.h"
#include "ui/common/ui_text.h"
#include "ui/main_window/status_commands.h"

namespace quillo::ui {

namespace {

// The place of a status kind in its service's submenu; -1 where the menu has none.
int StatusPosition(int32_t service, int32_t kind) {
    // These numbers index the submenu's actions and must match the order of its items. Busy is 3
    // for Jabber but 2 for Google Talk, which has no place for kStatusNotAvailable.
    switch (service) {
        case kMsn:
        case kYahoo:
        case kJabber:
            switch (kind) {
                case kStatusOnline:
                    return 0;
                case kStatusAway:
                    return 1;
                case kStatusNotAvailable:
                    return 2;
                case kStatusBusy:
                    return 3;
                case kStatusInvisible:
                    return 4;
                default:
                    return -1;
            }
        case kGoogleTalk:
            switch (kind) {
                case kStatusOnline:
                    return 0;
                case kStatusAway:
                    return 1;
                case kStatusBusy:
                    return 2;
                default:
                    return -1;
            }
        case kAol:
            // Away is the one AOL status that can take custom texts; other kinds give -1, which
            // makes Add return 0.
            return kind == kStatusAway ? 1 : -1;
        default:
            return -1;
    }
}

QAction* ActionAt(const QMenu& menu, int position) {
    const QList<QAction*> actions = menu.actions();
    return (position >= 0 && position < actions.size()) ? actions[position] : nullptr;
}

}  // namespace

QMenu* CustomStatusMenu::ServiceMenu(int32_t service) const {
    // ICQ has no custom statuses.
    const int position = service == kIcq ? -1 : StatusMenuPosition(service);
    QMenu* status_menu = bar_.SubMenu(res::kPopupStatus);
    if (position < 0 || status_menu == nullptr) return nullptr;
    QAction* item = ActionAt(*status_menu, position);
    // Also null when the item at that place is a plain one without a submenu.
    return item != nullptr ? item->menu() : nullptr;
}

QAction* CustomStatusMenu::StatusItem(int32_t service, int32_t kind) const {
    QMenu* menu = ServiceMenu(service);
    return menu != nullptr ? ActionAt(*menu, StatusPosition(service, kind)) : nullptr;
}

uint32_t CustomStatusMenu::Add(int32_t service, int32_t kind, StrView16 text) {
    QMenu* service_menu = ServiceMenu(service);
    QAction* item = StatusItem(service, kind);
    const uint32_t base_command = StatusCommandFor(service, kind);
    // A kind without a place ends here too: ActionAt answers -1 with null.
    if (service_menu == nullptr || item == nullptr || base_command == 0) return 0;

    const uint32_t command = next_command_++;
    const QString custom_text = platform::ToQString(text);
    if (QMenu* existing = item->menu()) {
        // Index 0 holds the plain status, so adding A and then B gives plain, B, A.
        bar_.InsertCommand(*existing, 1, custom_text, command);
    } else {
        const int position = StatusPosition(service, kind);
        QMenu* submenu =
            bar_.InsertSubMenu(*service_menu, position, platform::CommandMenuBar::ItemText(*item));
        submenu->setTitle(item->text());  // the library caption with its mnemonic
        bar_.InsertCommand(*submenu, 0, LibraryText(library_, res::kStrPlainStatus), base_command);
        bar_.InsertCommand(*submenu, 1, custom_text, command);
        // The old item goes last because its text was needed for the submenu. With Away at 1, the
        // submenu is inserted at 1, the old item moves to 2, and removing it puts the later
        // statuses back in their places.
        bar_.RemoveItem(item);
    }
    placed_.push_back(Placed{command, service, kind});
    return command;
}

bool CustomStatusMenu::Remove(uint32_t command) {
    const auto it = std::find_if(placed_.begin(), placed_.end(),
                                 [command](const Placed& p) { return p.command == command; });
    // Plain status commands are not recorded in placed_, so they cannot be removed this way.
    if (it == placed_.end()) return false;
    // Copied because erase invalidates the iterator, and the service and kind are still needed
    // below.
    const Placed placed = *it;
    placed_.erase(it);
    bar_.RemoveCommand(command);

    QMenu* service_menu = ServiceMenu(placed.service);
    QAction* item = StatusItem(placed.service, placed.kind);
    // The custom item is already gone at this point, so the answer is true even if there is no
    // submenu to fold up.
    if (service_menu == nullptr || item == nullptr || item->menu() == nullptr) return true;
    // Index 0 is the plain status; an action at index 1 means a custom item remains and the
    // submenu stays.
    if (ActionAt(*item->menu(), 1) != nullptr) return true;
    // Only the plain status item is left: the submenu goes back to being that item.
    QAction* plain = bar_.InsertCommand(*service_menu, StatusPosition(placed.service, placed.kind),
                                        platform::CommandMenuBar::ItemText(*item),
                                        StatusCommandFor(placed.service, placed.kind));
    plain->setText(item->menu()->title());  // keeps the library caption's mnemonic
    // Comes after the title has been read, since removing the item takes the submenu with it; the
    // plain item then stands alone at the status's place.
    bar_.RemoveItem(item);
    return true;
}

}  // namespace quillo::ui
