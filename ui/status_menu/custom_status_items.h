// The custom statuses together with their status menu items: what the custom statuses dialog
// and the main window's commands use. Adding or removing an entry changes the store and the menu
// at once; saving shows a message when the store refuses.
#pragma once

#include <cstdint>
#include <string>

#include "storage/custom_status_store.h"
#include "ui/common/ui_messages.h"
#include "ui/status_menu/custom_status_menu.h"

namespace quillo::ui {

class CustomStatusItems {
  public:
    // folder holds "CustomStatuses.xml" (the settings folder).
    CustomStatusItems(std::string folder, CustomStatusMenu& menu, UiMessages& messages)
        : store_(std::move(folder)), menu_(menu), messages_(messages) {}
    CustomStatusItems(const CustomStatusItems&) = delete;
    CustomStatusItems& operator=(const CustomStatusItems&) = delete;

    // Reads the file and gives every entry its menu item, services in the order Jabber,
    // Google Talk, Yahoo, AOL, MSN.
    void Load();

    const CustomStatusStore& Store() const { return store_; }
    int32_t Count(int32_t service) const { return store_.Count(service); }
    // Entry index of the service's list, for the dialog to give it its item id; null when out of
    // range. Entries read from the file start with item id 0.
    CustomStatus* Entry(int32_t service, int32_t index);

    // Appends an entry with its menu item (the entry's command_id); null for a service without
    // custom statuses.
    CustomStatus* Add(int32_t service, int32_t kind, StrView16 text, int32_t item_id);
    // Removes the first entry with the item id and its menu item; false when there is none.
    bool Remove(int32_t service, int32_t item_id);
    // The entry a menu command chooses; null for any other command.
    const CustomStatus* FindByCommand(uint32_t command);

    // Writes the file. When the store refuses (the document would be too large, or the file
    // cannot be written) the user is told and the file keeps what it held; returns whether it
    // was written.
    bool Save();

  private:
    CustomStatusStore store_;
    CustomStatusMenu& menu_;
    UiMessages& messages_;
};

}  // namespace quillo::ui
