// The settings store of the tests: values kept in memory as text under their keys (numbers in
// decimal, as the settings file keeps them), accounts as set or saved.
#pragma once

#include <charconv>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/model/account_record.h"
#include "core/session/settings_access.h"

namespace quillo::testing {

class MemorySettings final : public SettingsAccess {
  public:
    // 0 when missing or not a number.
    int64_t GetInt(StrView8 key) const override {
        const auto it = values.find(key.ToStd());
        if (it == values.end()) return 0;
        int64_t value = 0;
        const std::string& text = it->second;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size() ? value : 0;
    }
    void SetInt(StrView8 key, int64_t value) override {
        values[key.ToStd()] = std::to_string(value);
    }
    void GetText(StrView8 key, EditStr8& out) const override {
        const auto it = values.find(key.ToStd());
        out.Assign(it == values.end() ? StrView8() : StrView8(it->second));
    }
    void SetText(StrView8 key, StrView8 value) override { values[key.ToStd()] = value.ToStd(); }
    void SaveAccount(const AccountRecord& account) override {
        saved.push_back(account);
        accounts.insert_or_assign(account.protocol, account);
    }
    // The account set or saved for the service, or one without login and password.
    AccountRecord LoadAccount(int32_t service) const override {
        const auto it = accounts.find(service);
        return it != accounts.end() ? it->second : AccountRecord(service, "host", 1, "", "", 1, 10);
    }

    std::map<std::string, std::string> values;
    std::map<int32_t, AccountRecord> accounts;
    std::vector<AccountRecord> saved;  // every SaveAccount, in order
};

}  // namespace quillo::testing
