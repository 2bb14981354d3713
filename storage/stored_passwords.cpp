#include "storage/stored_passwords.h"

#include <string>

#include "storage/settings_keys.h"

namespace quillo {

StoredPasswords::Origin* StoredPasswords::FindOrigin(StrView8 key) {
    for (Origin& o : origins_)
        if (o.key.Equals(key)) return &o;
    return nullptr;
}

void StoredPasswords::Remember(StrView8 key, StrView8 clear, StrView8 stored) {
    Origin* origin = FindOrigin(key);
    if (!origin) {
        origins_.emplace_back();
        origin = &origins_.back();
        origin->key = key;
    }
    origin->clear = clear;
    origin->stored = stored;
}

void StoredPasswords::Reveal(SettingsTable& table) {
    table.ForEachValue([&](StrView8 key, EditStr8& value) {
        if (!IsPasswordKey(key)) return;
        if (!IsEncryptedPassword(value)) {
            LimitPasswordLength(value);
            return;
        }
        std::string clear;
        const SecretKey* secret = key_.Find();
        if (!secret || !DecryptPassword(*secret, key, value, clear)) clear.clear();
        StrBuf8<kMaxPasswordLength> kept(clear);
        Remember(key, kept, value);
        value.Assign(kept);
        std::fill(clear.begin(), clear.end(), '\0');
    });
}

bool StoredPasswords::Conceal(SettingsTable& table) {
    bool all_kept = true;
    table.ForEachValue([&](StrView8 key, EditStr8& value) {
        if (!IsPasswordKey(key)) return;
        if (const Origin* origin = FindOrigin(key); origin && origin->clear.Equals(value)) {
            value.Assign(origin->stored);
            return;
        }
        if (value.IsEmpty()) return;
        std::string stored;
        const SecretKey* secret = key_.FindOrCreate();
        if (secret && EncryptPassword(*secret, key, value, stored)) {
            Remember(key, value, stored);
            value.Assign(stored);
        } else {
            all_kept = false;
            value.Zero();
        }
    });
    return all_kept;
}

}  // namespace quillo
