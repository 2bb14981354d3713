// A connection fault that the user is told about: the fault itself and its English sentence.
#pragma once

#include "core/model/connection_fault.h"
#include "core/model/record.h"
#include "core/text/str.h"

namespace quillo {

struct FaultRecord : Record {
    static constexpr RecordKind kKind = RecordKind::kFault;

    ConnectionFault fault;
    StrBuf8<300> text;     // DescribeFault of the fault
    bool retried = false;  // the manager connects again (within the account's budget)

    FaultRecord() : Record(kKind) {}
    FaultRecord(int32_t service, const ConnectionFault& what)
        : Record(kKind, service), fault(what) {
        DescribeFault(fault, text);
    }
    FaultRecord(const FaultRecord&) = default;
    FaultRecord& operator=(const FaultRecord&) = default;
};

}  // namespace quillo
