// All settings of the messenger, the six accounts included, in one file "quillo.cfg" of
// key:value lines in the settings folder. The store reads it once when it is made, serves typed
// accessors and account records, and writes the whole table back on Save and when it is
// destroyed. A change hook (see SettingsAutosave) learns of every change, to save it soon.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/account_record.h"
#include "core/session/settings_access.h"
#include "core/text/str.h"
#include "platform/files.h"
#include "storage/secrets/password_key.h"
#include "storage/settings_table.h"
#include "storage/stored_passwords.h"

namespace quillo {

struct SettingsStoreOptions {
    // False keeps the password key in the key file only, never in the Secret Service (tests,
    // machines without a desktop session).
    bool use_secret_service = true;
    // Tests: the key stores to use instead of those of the folder.
    std::unique_ptr<PasswordKey> password_key;
    // Tests: make a step of reading or saving the file fail.
    platform::FileFaultHook file_fault;
};

// What a Save did.
struct SettingsSaveResult {
    bool written = false;  // the file now holds the table
    // Every password has its stored form; otherwise the file keeps the earlier stored form of a
    // password that could not be encrypted and the clear one stays in memory for this run.
    bool passwords_stored = true;
    // Such a password that had not failed before: the user is to be told once.
    bool newly_unstored = false;
    // Not written, while the save before was (or this is the first): worth telling once.
    bool newly_failed = false;

    explicit operator bool() const { return written && passwords_stored; }
};

class SettingsStore final : public SettingsAccess {
  public:
    static constexpr char kFileName[] = "quillo.cfg";

    // Creates the folder (mode 0700) when needed and loads its settings file, creating an empty
    // one (mode 0600) when it is absent. An empty folder means: defaults only, never saved.
    explicit SettingsStore(std::string folder, SettingsStoreOptions options = {});
    // Saves a last time.
    ~SettingsStore() override;

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Replaces the file with the whole table. Not written when the file could not be replaced
    // (the old one is then intact) or when the file exists but could not be read at load (saving
    // then would lose what it holds). Once no stored password depends on a second key (a key
    // file beside the keyring's key), that key is removed.
    SettingsSaveResult Save();

    // Called after every change of a value (not for a value set to what it was).
    void SetChangeHook(std::function<void()> hook) { change_hook_ = std::move(hook); }
    // Whether something changed since the file was last written.
    bool Unsaved() const { return unsaved_; }

    // The services whose stored password no key of the user decrypts; the stored form is kept
    // until a new password is set.
    std::vector<int32_t> UnreadablePasswords() const;

    const std::string& Folder() const { return folder_; }
    // False for a store without a folder: it holds defaults only and never writes.
    bool Persistent() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    // Whether the file was read (or created empty) at load.
    bool Loaded() const { return loaded_; }
    const SettingsTable& Table() const { return table_; }

    // SettingsAccess. Keys that the file cannot hold (with ':' or a carriage return) are not
    // stored; carriage returns are dropped from values.
    int64_t GetInt(StrView8 key) const override;
    void SetInt(StrView8 key, int64_t value) override;
    void GetText(StrView8 key, EditStr8& out) const override;
    void SetText(StrView8 key, StrView8 value) override;
    void SaveAccount(const AccountRecord& account) override;
    AccountRecord LoadAccount(int32_t service) const override;

    bool WithGroups() const;
    void SetWithGroups(bool on);
    bool OnlineOnly() const;
    void SetOnlineOnly(bool on);
    bool Autoconnect() const;
    void SetAutoconnect(bool on);
    int32_t Codepage() const;
    void SetCodepage(int32_t codepage);
    int32_t Attempts() const;
    void SetAttempts(int32_t attempts);
    bool SendByEnter() const;
    void SetSendByEnter(bool on);
    bool NewMsgSound() const;
    void SetNewMsgSound(bool on);
    bool UserOnlineSound() const;
    void SetUserOnlineSound(bool on);
    bool NewMsgVibrate() const;
    void SetNewMsgVibrate(bool on);
    bool UserOnlineVibrate() const;
    void SetUserOnlineVibrate(bool on);
    void NewMsgSoundFile(EditStr8& out) const;
    void SetNewMsgSoundFile(StrView8 path);
    void UserOnlineSoundFile(EditStr8& out) const;
    void SetUserOnlineSoundFile(StrView8 path);

  private:
    void Load();
    StrView8 Value(StrView8 key) const;
    bool IsOne(StrView8 key) const { return GetInt(key) == 1; }
    bool IsNonZero(StrView8 key) const { return GetInt(key) != 0; }
    void SetFlag(StrView8 key, bool on) { SetInt(key, on ? 1 : 0); }

    std::string folder_;
    std::string path_;
    platform::FileFaultHook file_fault_;
    std::unique_ptr<PasswordKey> password_key_;
    StoredPasswords passwords_;
    SettingsTable table_;
    std::function<void()> change_hook_;
    bool unsaved_ = false;
    bool last_save_failed_ = false;
    bool loaded_ = false;
    bool unreadable_ = false;
};

}  // namespace quillo
