// Between the settings file, where passwords are stored encrypted, and the table in memory, where
// they are clear. After a load every password key gets its clear value; before a save a copy of
// the table gets the stored forms.
//
// A password that is the same as when it was loaded is written back in the form it was read, so
// an encrypted password that no longer decrypts (the key lost, the value edited) reads as empty
// but is not destroyed by the next save unless the password is changed.
#pragma once

#include <cstdint>
#include <vector>

#include "core/text/str.h"
#include "storage/secrets/password_cipher.h"
#include "storage/secrets/password_key.h"
#include "storage/settings_reader.h"
#include "storage/settings_table.h"

namespace quillo {

// The longest clear password whose stored form still reads back whole from the file.
inline constexpr int32_t kMaxPasswordLength = [] {
    int32_t n = 0;
    while (EncryptedPasswordLength(n + 1) <= SettingsReader::kMaxText) ++n;
    return n;
}();

// Cuts a clear password to kMaxPasswordLength.
inline void LimitPasswordLength(EditStr8& password) {
    if (password.Length() > kMaxPasswordLength) password.SetLength(kMaxPasswordLength);
}

class StoredPasswords {
  public:
    explicit StoredPasswords(PasswordKey& key) : key_(key) {}

    // Turns the stored forms in table into clear passwords: an encrypted value that does not
    // decrypt becomes empty, a value without the marker is a clear password of an older file.
    void Reveal(SettingsTable& table);

    // Turns the clear passwords in table (a copy about to be written) into stored forms. False
    // when some password could not be encrypted; that one is written empty, never in clear.
    bool Conceal(SettingsTable& table);

  private:
    struct Origin {
        StrBuf8<SettingsEntry::kTextCapacity> key;
        StrBuf8<kMaxPasswordLength> clear;
        StrBuf8<SettingsEntry::kTextCapacity> stored;
    };
    Origin* FindOrigin(StrView8 key);
    void Remember(StrView8 key, StrView8 clear, StrView8 stored);

    PasswordKey& key_;
    std::vector<Origin> origins_;
};

}  // namespace quillo
