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

// What a Conceal did.
struct ConcealOutcome {
    // False when some new password could not be encrypted: its key keeps the stored form it had
    // (or none) and the clear password stays in memory only.
    bool all_stored = true;
    // Such a password, different from any that failed before: the user is to be told.
    bool newly_unstored = false;
    // Some stored form is still encrypted under a key other than the current one.
    bool needs_other_keys = false;
};

class StoredPasswords {
  public:
    explicit StoredPasswords(PasswordKey& key) : key_(key) {}

    // Turns the stored forms in table into clear passwords: an encrypted value is tried under
    // every key the user has; one that none decrypts becomes empty (and is named by Unreadable),
    // a value without the marker is a clear password of an older file.
    void Reveal(SettingsTable& table);

    // Turns the clear passwords in table (a copy about to be written) into stored forms; one
    // that was encrypted under another key than the current one is encrypted anew.
    ConcealOutcome Conceal(SettingsTable& table);

    // The settings keys whose stored password no key decrypts, in file order.
    std::vector<StrBuf8<SettingsEntry::kTextCapacity>> Unreadable() const;

  private:
    struct Origin {
        StrBuf8<SettingsEntry::kTextCapacity> key;
        StrBuf8<kMaxPasswordLength> clear;
        StrBuf8<SettingsEntry::kTextCapacity> stored;
        bool under_other_key = false;          // stored decrypts, but not under the current key
        bool unreadable = false;               // no key decrypts stored
        StrBuf8<kMaxPasswordLength> unstored;  // the last clear password that could not be stored
    };
    Origin& OriginOf(StrView8 key);
    Origin* FindOrigin(StrView8 key);

    PasswordKey& key_;
    std::vector<Origin> origins_;
};

}  // namespace quillo
