// The user's named status texts, one list per service (AOL, MSN, Yahoo, Jabber, Google Talk;
// ICQ takes no status text), kept in "CustomStatuses.xml" beside the settings file.
#pragma once

#include <optional>
#include <string>

#include "core/ptr_array.h"
#include "storage/custom_status.h"

namespace quillo {

class CustomStatusStore {
  public:
    enum class SaveResult {
        kSaved,
        kTooLarge,  // the document would not fit in its limit; the file is left as it was
        kWriteFailed,
    };

    // folder holds the file; nothing is read until Load.
    explicit CustomStatusStore(std::string folder);

    // Replaces the lists with the file's entries; a missing, empty or broken file loads nothing.
    void Load();
    SaveResult Save() const;

    // The service's list, or null for ICQ and unknown numbers.
    const PtrArray<CustomStatus>* List(int32_t service) const;
    int32_t Count(int32_t service) const;
    const CustomStatus* At(int32_t service, int32_t index) const;

    // Appends an entry; the caller puts it into the status menu and records the command number
    // in the returned entry. Null for a service without a list.
    CustomStatus* Add(int32_t service, int32_t kind, StrView16 text, int32_t item_id);
    // Removes the first entry with the item id; returns its command number so the caller can
    // remove the menu entry too.
    std::optional<int32_t> Remove(int32_t service, int32_t item_id);

    CustomStatus* FindByItem(int32_t service, int32_t item_id);
    // Searched in the order Jabber, Google Talk, AOL, Yahoo, MSN.
    CustomStatus* FindByCommand(int32_t command_id);

    const std::string& path() const { return path_; }

  private:
    PtrArray<CustomStatus>* MutableList(int32_t service);

    std::string folder_;
    std::string path_;
    PtrArray<CustomStatus> aol_, msn_, yahoo_, jabber_, google_;
};

}  // namespace quillo
