// The statuses a service's custom statuses can be based on, in the order the custom statuses
// dialog and its editor list them, and their names in the language library.
#pragma once

#include <QString>
#include <cstdint>
#include <span>

#include "lang/resource_library.h"

namespace quillo::ui {

//   AOL: away; Jabber: online, away, not available, busy, invisible; Google Talk: online, away,
//   busy; Yahoo: online, away; MSN: online, away, not available, busy. ICQ and others: none.
std::span<const int32_t> BaseStatusesOf(int32_t service);

// Strings 40229 (online), 40230 (away), 40232 (not available), 40231 (busy), 40233 (invisible).
QString BaseStatusName(const lang::ResourceLibrary& library, int32_t status);

}  // namespace quillo::ui
