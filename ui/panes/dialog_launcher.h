// The messenger's dialogs as the main window and the event sink open them. Each call runs its
// dialog to the end (they are modal) and carries out what the dialog's confirmation does: the
// add-contact and rename dialogs send their result to the session manager themselves.
#pragma once

#include <cstdint>

#include "core/model/contact_record.h"

namespace quillo::ui {

class DialogLauncher {
  public:
    virtual ~DialogLauncher() = default;

    virtual void About() = 0;                           // 40053
    virtual void AccountSettings(int32_t service) = 0;  // account commands, event AccountIncomplete
    // Command 40085 (no contact), or with a contact whose service and id it shows.
    virtual void AddContact(const ContactRecord* contact) = 0;
    // Command 40042, for a selected contact that is neither Yahoo nor AOL.
    virtual void RenameContact(const ContactRecord& contact) = 0;
    virtual void AuthorisationQuestion(
        const ContactRecord& contact) = 0;  // event AuthorisationRequest
    // MSN, AOL, Yahoo, Jabber or Google Talk.
    virtual void CustomStatuses(int32_t service) = 0;
    virtual void Options() = 0;  // 40197

    // When the main window is brought forward: raises the first open dialog of the order
    // account settings, options, about, the latest authorisation question, add contact, rename,
    // custom statuses, custom status editor. False when none is open.
    virtual bool BringOpenDialogToFront() = 0;
};

}  // namespace quillo::ui
