// The part of the settings store that the session manager and the sessions use.
#pragma once

#include <cstdint>

#include "core/model/account_record.h"
#include "core/text/str.h"

namespace quillo {

class SettingsAccess {
  public:
    virtual ~SettingsAccess() = default;

    // The decimal value of a key; 0 when missing.
    virtual int64_t GetInt(StrView8 key) const = 0;
    virtual void SetInt(StrView8 key, int64_t value) = 0;
    // Copies the value into out (truncated to its capacity); empty when missing.
    virtual void GetText(StrView8 key, EditStr8& out) const = 0;
    virtual void SetText(StrView8 key, StrView8 value) = 0;

    // Stores host, login, password, port and status of the account's service.
    virtual void SaveAccount(const AccountRecord& account) = 0;
    virtual AccountRecord LoadAccount(int32_t service) const = 0;
};

}  // namespace quillo
