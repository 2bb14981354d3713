// The service lists of the dialogs: "ICQ", "AOL", "MSN", "Yahoo!", "Jabber", "Google Talk",
// each entry carrying its protocol id.
#pragma once

#include <cstdint>

class QWidget;

namespace quillo::ui {

// Appends the service's entry to a list control; returns its index.
int AddServiceEntry(QWidget* list, int32_t service);

// The protocol id of the list's selected entry, 0 when none is selected.
int32_t SelectedService(const QWidget* list);

}  // namespace quillo::ui
