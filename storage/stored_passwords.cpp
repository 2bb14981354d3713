/*
 * Swaps password values in a settings table between clear and stored text. Reveal records in
 * origins_ what it read for each encrypted password; Conceal compares the table with those records
 * to choose between writing the old stored text back and encrypting anew, and updates them.
 * Unreadable reports from the same records, so Reveal has to run on the loaded table before the
 * other two say anything useful.
 */
#include "storage/stored_passwords.h"

#include <algorithm>
#include <string>

#include "storage/settings_keys.h"

namespace quillo {

namespace {

// The clear password, wiped when it goes.
struct WipedText {
    std::string text;
    ~WipedText() { std::fill(text.begin(), text.end(), '\0'); }
};

}  // namespace

// The pointer leads into origins_, so it goes stale once OriginOf appends a record.
StoredPasswords::Origin* StoredPasswords::FindOrigin(StrView8 key) {
    for (Origin& o : origins_)
        if (o.key.Equals(key)) return &o;
    return nullptr;
}

StoredPasswords::Origin& StoredPasswords::OriginOf(StrView8 key) {
    if (Origin* found = FindOrigin(key)) return *found;
    origins_.emplace_back();
    origins_.back().key = key;
    return origins_.back();
}

void StoredPasswords::Reveal(SettingsTable& table) {
    table.ForEachValue([&](StrView8 key, EditStr8& value) {
        if (!IsPasswordKey(key)) return;
        if (!IsEncryptedPassword(value)) {
            // No record is made for a clear value, so the next Conceal finds it changed and
            // encrypts it.
            LimitPasswordLength(value);
            return;
        }
        Origin& origin = OriginOf(key);
        origin.stored = value;
        origin.unreadable = true;
        origin.under_other_key = false;
        const std::vector<const SecretKey*> keys = key_.AllKeys();
        WipedText clear;
        for (size_t i = 0; i < keys.size() && origin.unreadable; ++i) {
            if (!DecryptPassword(*keys[i], key, value, clear.text)) continue;
            origin.unreadable = false;
            // Index 0 counts as the current key; success at index 1 or later makes Conceal encrypt
            // the password again.
            origin.under_other_key = i > 0;
        }
        origin.clear = StrView8(clear.text);
        value.Assign(origin.clear);
    });
}

ConcealOutcome StoredPasswords::Conceal(SettingsTable& table) {
    ConcealOutcome outcome;
    table.ForEachValue([&](StrView8 key, EditStr8& value) {
        if (!IsPasswordKey(key)) return;
        Origin* origin = FindOrigin(key);
        const bool unchanged = origin != nullptr && origin->clear.Equals(value);
        // An unreadable password left empty also matches its record here, which is how its stored
        // text survives a save.
        if (unchanged && !origin->under_other_key) {
            value.Assign(origin->stored);
            return;
        }
        if (value.IsEmpty()) return;
        std::string stored;
        const SecretKey* secret = key_.FindOrCreate();
        if (secret && EncryptPassword(*secret, key, value, stored)) {
            Origin& kept = OriginOf(key);
            kept.clear = value;
            kept.stored = StrView8(stored);
            kept.under_other_key = false;
            kept.unreadable = false;
            kept.unstored.Zero();
            value.Assign(kept.stored);
            return;
        }
        // The file keeps what it held; the clear password lives on in memory only.
        Origin& kept = OriginOf(key);
        // Unchanged at this point implies under_other_key, as the other case returned above. The
        // old stored form still decrypts, so nothing counts as unstored.
        if (unchanged) {
            outcome.needs_other_keys = true;
        } else {
            outcome.all_stored = false;
            // Repeated saves of the same failing password raise the flag once: the first sets it
            // and remembers the text, the second finds it equal.
            if (!kept.unstored.Equals(value)) outcome.newly_unstored = true;
            kept.unstored = value;
            if (kept.under_other_key) outcome.needs_other_keys = true;
        }
        // A record created just above has an empty stored form, so the clear text is replaced by
        // nothing.
        value.Assign(kept.stored);
    });
    return outcome;
}

std::vector<StrBuf8<SettingsEntry::kTextCapacity>> StoredPasswords::Unreadable() const {
    std::vector<StrBuf8<SettingsEntry::kTextCapacity>> keys;
    for (const Origin& o : origins_)
        if (o.unreadable) keys.push_back(o.key);
    return keys;
}

}  // namespace quillo
