// Every record that travels through the session manager's single event entry starts with the
// service number and the event code. The kind tag lets a receiver check which record it holds
// before it reads fields that only that record has.
#pragma once

#include <cstdint>

#include "core/session/event_codes.h"

namespace quillo {

enum class RecordKind : int32_t { kAccount, kContact, kMessage, kNotice, kFault };

struct Record {
    int32_t protocol = 0;
    ImEvent code = ImEvent::None;

    RecordKind kind() const { return kind_; }

    // The record as T, or null when it is another kind of record.
    template <class T>
    T* As() {
        return kind_ == T::kKind ? static_cast<T*>(this) : nullptr;
    }
    template <class T>
    const T* As() const {
        return kind_ == T::kKind ? static_cast<const T*>(this) : nullptr;
    }

  protected:
    explicit Record(RecordKind kind, int32_t protocol_value = 0)
        : protocol(protocol_value), kind_(kind) {}
    Record(const Record&) = default;
    Record& operator=(const Record& other) {
        protocol = other.protocol;
        code = other.code;
        return *this;
    }
    ~Record() = default;

  private:
    RecordKind kind_;
};

}  // namespace quillo
