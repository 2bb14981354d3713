// A short text tied to a contact (log lines).
#pragma once

#include "core/model/contact_record.h"
#include "core/model/record.h"
#include "core/text/str.h"

namespace quillo {

struct NoticeRecord : Record {
    static constexpr RecordKind kKind = RecordKind::kNotice;

    StrBuf8<1700> text;
    ContactRecord* contact = nullptr;  // not owned

    NoticeRecord() : Record(kKind) {}
    explicit NoticeRecord(ContactRecord* owner)
        : Record(kKind, owner != nullptr ? owner->protocol : 0), contact(owner) {}
    NoticeRecord(const NoticeRecord&) = default;
    NoticeRecord& operator=(const NoticeRecord&) = default;
};

}  // namespace quillo
