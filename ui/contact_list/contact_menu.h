// The menu of a contact in the list (a right-click): send a message, rename, remove (after a
// question), block or unblock, authorise. Its items send the main window's commands for the
// selected contact; rename and remove carry the texts of the main menu's items.
#pragma once

#include <QMenu>
#include <QPoint>
#include <memory>

#include "core/model/contact_record.h"
#include "ui/panes/ui_context.h"

namespace quillo::ui {

// The menu for contact; its items run their commands through the context once chosen.
std::unique_ptr<QMenu> MakeContactMenu(UiContext& context, const ContactRecord& contact);
// Shows that menu at a screen position without waiting; it deletes itself when closed.
QMenu* ShowContactCommands(UiContext& context, const ContactRecord& contact, QPoint position);

}  // namespace quillo::ui
