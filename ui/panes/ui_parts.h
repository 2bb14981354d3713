// The four parts that plug into the main window. The program's set is made by MakeUiParts
// (ui/app/ui_parts_registration.cpp, one line per part); tests pass a factory of their own.
// A part left null is replaced by its empty stand-in (ui/panes/empty_panes.h).
#pragma once

#include <functional>
#include <memory>

#include "ui/panes/chat_pane.h"
#include "ui/panes/contact_list_pane.h"
#include "ui/panes/dialog_launcher.h"
#include "ui/panes/notifier.h"
#include "ui/panes/ui_context.h"

namespace quillo::ui {

struct UiParts {
    std::unique_ptr<ContactListPane> contact_list;
    std::unique_ptr<ChatPane> chats;
    std::unique_ptr<DialogLauncher> dialogs;
    std::unique_ptr<Notifier> notifier;
};

using UiPartsFactory = std::function<UiParts(UiContext& context)>;

// The program's parts.
UiParts MakeUiParts(UiContext& context);

// Fills every null part with its empty stand-in.
void CompleteWithEmptyParts(UiParts& parts);

}  // namespace quillo::ui
