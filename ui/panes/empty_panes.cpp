#include "ui/panes/empty_panes.h"

#include <QWidget>

#include "ui/panes/ui_parts.h"

namespace quillo::ui {

bool EmptyContactListPane::Create(QWidget& parent) {
    widget_ = new QWidget(&parent);  // owned by parent
    widget_->setObjectName(QStringLiteral("contact_list"));
    // Lets the blank area take the focus by Tab or click.
    widget_->setFocusPolicy(Qt::StrongFocus);
    widget_->setBackgroundRole(QPalette::Base);
    widget_->setAutoFillBackground(true);
    return true;
}

void CompleteWithEmptyParts(UiParts& parts) {
    if (!parts.contact_list) parts.contact_list = std::make_unique<EmptyContactListPane>();
    if (!parts.chats) parts.chats = std::make_unique<EmptyChatPane>();
    if (!parts.dialogs) parts.dialogs = std::make_unique<EmptyDialogLauncher>();
    if (!parts.notifier) parts.notifier = std::make_unique<EmptyNotifier>();
}

}  // namespace quillo::ui
