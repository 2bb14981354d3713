// The contact list as the program's part: its host is the application (connection states, the
// chats), its settings and timers the application's.
#pragma once

#include <memory>

#include "ui/panes/contact_list_pane.h"
#include "ui/panes/ui_context.h"

namespace quillo::ui {

std::unique_ptr<ContactListPane> MakeContactListPart(UiContext& context);

}  // namespace quillo::ui
