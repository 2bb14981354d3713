// Custom statuses in the main window's status menu (popup 40004 of menu bar 100). Each service
// that has custom statuses has its submenu at a fixed place (MSN 0, Yahoo 1, AOL 3, Jabber 4,
// Google Talk 5), and in it each status at a fixed place. A status with custom texts becomes a
// submenu: first an item with string 40251 that sets the plain status, then the custom items,
// newest first. Custom items get command numbers from 55555 upwards, one per item, never reused.
#pragma once

#include <QMenu>
#include <cstdint>
#include <vector>

#include "core/text/str.h"
#include "lang/resource_ids.h"
#include "lang/resource_library.h"
#include "platform/qt/command_menu_bar.h"

namespace quillo::ui {

class CustomStatusMenu {
  public:
    CustomStatusMenu(platform::CommandMenuBar& bar, const lang::ResourceLibrary& library)
        : bar_(bar), library_(library) {}
    CustomStatusMenu(const CustomStatusMenu&) = delete;
    CustomStatusMenu& operator=(const CustomStatusMenu&) = delete;

    // Puts an item with text under the service's status kind; returns its command number, or 0
    // when the status menu has no place for that service and kind (no number is used up then).
    uint32_t Add(int32_t service, int32_t kind, StrView16 text);
    // Deletes the item of that command; a status submenu left without custom items becomes the
    // plain status item again, with the submenu's text. False when no item has that command.
    bool Remove(uint32_t command);

    // The service's submenu in the status menu; null for ICQ, unknown services, or a menu bar
    // without one.
    QMenu* ServiceMenu(int32_t service) const;
    // The item of a status kind in the service's submenu (a plain item or a submenu's action).
    QAction* StatusItem(int32_t service, int32_t kind) const;

    uint32_t NextCommand() const { return next_command_; }

  private:
    struct Placed {
        uint32_t command;
        int32_t service;
        int32_t kind;
    };

    platform::CommandMenuBar& bar_;
    const lang::ResourceLibrary& library_;
    std::vector<Placed> placed_;
    uint32_t next_command_ = res::kFirstCustomCommand;
};

}  // namespace quillo::ui
