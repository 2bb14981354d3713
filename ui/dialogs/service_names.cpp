/*
 * Keeps each service's id as the data of its list entry, so a selection is read back without
 * relying on entry order.
 */
#include "ui/dialogs/service_names.h"

#include "platform/qt/list_control.h"
#include "ui/common/ui_text.h"

namespace quillo::ui {

int AddServiceEntry(QWidget* list, int32_t service) {
    return platform::ListAdd(list, ServiceNameText(service), service);
}

int32_t SelectedService(const QWidget* list) {
    const int index = platform::ListSelection(list);
    return index < 0 ? 0 : static_cast<int32_t>(platform::ListData(list, index));
}

}  // namespace quillo::ui
