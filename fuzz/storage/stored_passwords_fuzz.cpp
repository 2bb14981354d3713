// Arbitrary stored passwords and key files. The first byte chooses: a stored form decrypted under
// a fixed key, a key file looked up, or a settings file whose passwords are revealed and concealed
// again (with the key file of the input). Nothing may read outside its buffers, and a password that
// was not changed must be written back exactly as it was read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_temp_file.h"
#include "storage/secrets/file_key_store.h"
#include "storage/secrets/password_cipher.h"
#include "storage/secrets/password_key.h"
#include "storage/settings_keys.h"
#include "storage/settings_reader.h"
#include "storage/stored_passwords.h"

using namespace quillo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 8192) return 0;
    const StrView8 text(reinterpret_cast<const char*>(data + 1), static_cast<int32_t>(size - 1));
    switch (data[0] % 3) {
        case 0: {
            SecretKey key{};
            std::string clear;
            if (DecryptPassword(key, "MSN_passwd", text, clear)) {
                std::string again;
                if (!EncryptPassword(key, "MSN_passwd", clear, again)) __builtin_trap();
            }
            return 0;
        }
        case 1: {
            FileKeyStore store(fuzzing::WriteTempFile("quillo.key", data + 1, size - 1));
            SecretKey key{};
            if (store.Lookup(key) == KeyLookup::kFound && size - 1 != kSecretKeySize)
                __builtin_trap();
            return 0;
        }
        default:
            break;
    }
    // A key file of the first 32 bytes (when there are so many), the rest as the settings file.
    const size_t key_bytes = size - 1 >= kSecretKeySize ? kSecretKeySize : 0;
    std::vector<std::unique_ptr<KeyStore>> stores;
    stores.push_back(std::make_unique<FileKeyStore>(
        fuzzing::WriteTempFile("settings.key", data + 1, key_bytes)));
    PasswordKey key(std::move(stores));
    SettingsTable table;
    ParseSettings(text.From(static_cast<int32_t>(key_bytes)), table);
    const SettingsTable read = table;
    StoredPasswords passwords(key);
    passwords.Reveal(table);
    passwords.Conceal(table);
    read.ForEach([&](const SettingsEntry& e) {
        const SettingsEntry* written = table.Find(e.key);
        if (written == nullptr) __builtin_trap();
        if (IsPasswordKey(e.key) && IsEncryptedPassword(e.value) &&
            !StrView8(written->value).Equals(e.value))
            __builtin_trap();
    });
    return 0;
}
