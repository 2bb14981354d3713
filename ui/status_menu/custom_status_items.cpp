/*
 * Keeps the stored custom statuses and their status menu items in step. The link between the two
 * is the command number that the menu gives out: Load and Add write it into the entry's
 * command_id, Remove gets it back from the store to delete the item, and FindByCommand searches by
 * it. A number of 0 means that the entry has no menu item.
 */
#include "ui/status_menu/custom_status_items.h"

#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"
#include "ui/common/ui_text.h"

namespace quillo::ui {

namespace {

constexpr int32_t kLoadOrder[] = {kJabber, kGoogleTalk, kYahoo, kAol, kMsn};

}  // namespace

void CustomStatusItems::Load() {
    store_.Load();
    for (int32_t service : kLoadOrder) {
        // The menu puts a new item above the older custom ones, so entries A, B of one status
        // appear as B, A.
        for (int32_t i = 0; i < store_.Count(service); ++i) {
            CustomStatus* entry = Entry(service, i);
            entry->command_id = static_cast<int32_t>(menu_.Add(service, entry->kind, entry->text));
        }
    }
}

CustomStatus* CustomStatusItems::Entry(int32_t service, int32_t index) {
    const PtrArray<CustomStatus>* list = store_.List(service);
    return list != nullptr ? list->Get(index) : nullptr;
}

CustomStatus* CustomStatusItems::Add(int32_t service, int32_t kind, StrView16 text,
                                     int32_t item_id) {
    CustomStatus* entry = store_.Add(service, kind, text, item_id);
    if (entry != nullptr)
        entry->command_id = static_cast<int32_t>(menu_.Add(service, kind, entry->text));
    return entry;
}

bool CustomStatusItems::Remove(int32_t service, int32_t item_id) {
    const std::optional<int32_t> command = store_.Remove(service, item_id);
    if (!command) return false;
    // An entry the menu had no place for carries 0; it leaves the store, and there is no item to
    // delete.
    if (*command != 0) menu_.Remove(static_cast<uint32_t>(*command));
    return true;
}

const CustomStatus* CustomStatusItems::FindByCommand(uint32_t command) {
    // Entries without a menu item hold 0 as well, so a search for 0 could wrongly match one of
    // them.
    if (command == 0) return nullptr;
    return store_.FindByCommand(static_cast<int32_t>(command));
}

bool CustomStatusItems::Save() {
    const lang::ResourceLibrary& library = messages_.Library();
    switch (store_.Save()) {
        case CustomStatusStore::SaveResult::kSaved:
            return true;
        case CustomStatusStore::SaveResult::kTooLarge:
            messages_.ShowText(LibraryText(library, res::kStrCustomStatusesTooLarge),
                               platform::MessageIcon::kExclamation);
            return false;
        case CustomStatusStore::SaveResult::kWriteFailed:
            // Leaves the switch for the message below it.
            break;
    }
    messages_.ShowText(LibraryText(library, res::kStrCustomStatusesNotSaved),
                       platform::MessageIcon::kStop);
    return false;
}

}  // namespace quillo::ui
