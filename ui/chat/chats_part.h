// The chats as the program's part: the host is the application (library, main window, contact
// list, session manager, messages, dialogs, notifications, settings and clock).
#pragma once

#include <memory>

#include "ui/panes/chat_pane.h"
#include "ui/panes/ui_context.h"

namespace quillo::ui {

std::unique_ptr<ChatPane> MakeChatsPart(UiContext& context);

}  // namespace quillo::ui
