#include "ui/dialogs/service_names.h"

#include "core/model/protocol_id.h"
#include "platform/qt/list_control.h"
#include "platform/qt/qt_text.h"

namespace quillo::ui {

QString ServiceListName(int32_t service) {
    return platform::ToQString(ServiceNameInErrors(service));
}

int AddServiceEntry(QWidget* list, int32_t service) {
    return platform::ListAdd(list, ServiceListName(service), service);
}

int32_t SelectedService(const QWidget* list) {
    const int index = platform::ListSelection(list);
    return index < 0 ? 0 : static_cast<int32_t>(platform::ListData(list, index));
}

}  // namespace quillo::ui
