// Which program icon shows a status: the user's own status per service (status bar) and a
// contact's status (contact list, chat window). Icon numbers are those of the program's pictures.
#pragma once

#include <cstdint>

#include "core/model/contact_record.h"

namespace quillo::ui {

// The icon of the user's own status on a service. Statuses a service has no icon of its own for
// use the ICQ icon of that status, as does any unknown service.
int OwnStatusIcon(int32_t service, int32_t status);

// The icon of a contact: as above, except that a Yahoo contact that is invisible shows the ICQ
// invisible icon, and a blocked MSN contact shows the blocked icons.
int ContactStatusIcon(const ContactRecord& contact);

}  // namespace quillo::ui
