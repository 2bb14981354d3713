// The program's parts. Each part's developer replaces its line with the part's own class.
#include "ui/panes/empty_panes.h"
#include "ui/panes/ui_parts.h"

namespace quillo::ui {

UiParts MakeUiParts(UiContext& context) {
    (void)context;
    UiParts parts;
    parts.contact_list = std::make_unique<EmptyContactListPane>();
    parts.chats = std::make_unique<EmptyChatPane>();
    parts.dialogs = std::make_unique<EmptyDialogLauncher>();
    parts.notifier = std::make_unique<EmptyNotifier>();
    return parts;
}

}  // namespace quillo::ui
