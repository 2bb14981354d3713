// The language library's texts for connection faults.
#pragma once

#include <QString>
#include <cstdint>

#include "core/model/connection_fault.h"
#include "lang/resource_library.h"

namespace quillo::ui {

QString FaultReasonText(const lang::ResourceLibrary& library, FaultReason reason);
// The whole sentence for the service's fault; empty for none.
QString FaultText(const lang::ResourceLibrary& library, int32_t service,
                  const ConnectionFault& fault);

}  // namespace quillo::ui
