// The program's parts. Each part's developer replaces its line with the part's own class.
#include "ui/chat/chats_part.h"
#include "ui/common/ui_messages.h"
#include "ui/contact_list/contact_list_part.h"
#include "ui/dialogs/app_dialogs.h"
#include "ui/dialogs/context_dialog_host.h"
#include "ui/notifications/notifications.h"
#include "ui/panes/empty_panes.h"
#include "ui/panes/ui_parts.h"

namespace quillo::ui {

// Library and Settings are used while the parts are built, so the context must already have them.
UiParts MakeUiParts(UiContext& context) {
    UiParts parts;
    parts.contact_list = MakeContactListPart(context);
    parts.chats = MakeChatsPart(context);
    parts.dialogs = std::make_unique<AppDialogs>(std::make_unique<ContextDialogHost>(context));
    NotificationSetup notification_setup;
    // The two lambdas ask for the main window and the messages only when they run, so neither is
    // needed at this point. They hold context by reference, which means the context has to outlive
    // the returned parts.
    notification_setup.anchor = [&context] { return context.MainWindowWidget(); };
    notification_setup.show_message = [&context](uint32_t id, platform::MessageIcon icon) {
        context.Messages().Show(id, icon);
    };
    parts.notifier = std::make_unique<Notifications>(context.Library(), context.Settings(),
                                                     std::move(notification_setup));
    return parts;
}

}  // namespace quillo::ui
