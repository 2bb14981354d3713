/*
 * Keeps the settings as text in one table that starts with the defaults and is then overlaid by
 * the file. Setters end in SetText, where an unchanged value stops and a changed one sets unsaved_
 * and calls the hook; the typed getters parse the same text and bring some out-of-range values
 * back into range. Passwords are concealed in the copy that Save writes, not in table_ itself. A
 * failed read at load sets unreadable_, which makes each later Save return without writing.
 */
#include "storage/settings_store.h"

#include <algorithm>
#include <limits>

#include "core/model/protocol_id.h"
#include "platform/files.h"
#include "storage/settings_keys.h"
#include "storage/settings_reader.h"
#include "storage/settings_writer.h"

namespace quillo {

namespace {

constexpr int32_t kMaxPort = 65535;
constexpr int32_t kIntTextLength = 10;  // SetInt stores at most this many characters

// Saturates where a plain cast would wrap: 5000000000 becomes 2147483647, not 705032704.
int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The file has no quoting: a ':' in a key or a carriage return anywhere would change the lines.
bool IsStorableKey(StrView8 key) { return key.FindChar(':') < 0 && key.FindChar('\r') < 0; }

}  // namespace

// Members are initialised in the order the header declares them: path_ and password_key_ read
// folder_, and passwords_ takes *password_key_, so that order must stay.
SettingsStore::SettingsStore(std::string folder, SettingsStoreOptions options)
    : folder_(std::move(folder)),
      path_(folder_.empty() ? std::string() : folder_ + "/" + kFileName),
      file_fault_(std::move(options.file_fault)),
      password_key_(options.password_key
                        ? std::move(options.password_key)
                        : MakeUserPasswordKey(folder_, options.use_secret_service)),
      passwords_(*password_key_) {
    // Defaults go in before the file is read: a key in the file replaces its default in place, and
    // a key missing from the file keeps it.
    PutDefaultSettings(table_);
    Load();
}

// Save does not look at unsaved_, so the file is rewritten here even when nothing changed.
SettingsStore::~SettingsStore() { Save(); }

void SettingsStore::Load() {
    if (path_.empty()) return;
    platform::MakePrivateFolder(folder_);
    SettingsReader reader(table_);
    const platform::ReadOutcome outcome = platform::ReadFileInBlocks(
        path_, true, SettingsReader::kBlockSize, [&](StrView8 block) { reader.Feed(block); },
        file_fault_, SettingsReader::kMaxFileBytes);
    // Must come before Reveal: a password on a last line without a carriage return enters the
    // table only here.
    reader.Finish();
    loaded_ = outcome == platform::ReadOutcome::kRead || outcome == platform::ReadOutcome::kCreated;
    unreadable_ = outcome == platform::ReadOutcome::kFailed;
    passwords_.Reveal(table_);
}

SettingsSaveResult SettingsStore::Save() {
    SettingsSaveResult result;
    // The early result has written false but newly_failed false too, so a store that never writes
    // does not report a failure.
    if (path_.empty() || unreadable_) return result;
    // Conceal works on a copy, so table_ keeps the passwords in the form LoadAccount hands out.
    SettingsTable stored = table_;
    const ConcealOutcome concealed = passwords_.Conceal(stored);
    result.passwords_stored = concealed.all_stored;
    result.newly_unstored = concealed.newly_unstored;
    const std::string content = WriteSettings(stored);
    platform::MakePrivateFolder(folder_);
    result.written = platform::ReplaceFile(path_, content, file_fault_);
    // Only the first failure in a row counts as new: saves that fail, fail, succeed and fail give
    // true, false, false, true.
    result.newly_failed = !result.written && !last_save_failed_;
    last_save_failed_ = !result.written;
    // After a failed write unsaved_ keeps its value, so a waiting change still counts as unsaved
    // at the next autosave.
    if (result.written) unsaved_ = false;
    // Other keys go only once the new file is in place; until then the old file may hold passwords
    // that need them.
    if (result.written && !concealed.needs_other_keys) password_key_->RemoveOtherKeys();
    return result;
}

std::vector<int32_t> SettingsStore::UnreadablePasswords() const {
    std::vector<int32_t> services;
    // A key that ends in "_passwd" but belongs to none of the six services matches nothing here
    // and is left out.
    for (const auto& key : passwords_.Unreadable())
        for (const ServiceSettings& s : AllServiceSettings())
            if (key.Equals(AccountKey(s, account_field::kPassword))) services.push_back(s.service);
    return services;
}

// A missing key reads as empty text, so callers cannot tell it from a key set to "".
StrView8 SettingsStore::Value(StrView8 key) const {
    const SettingsEntry* entry = table_.Find(key);
    return entry ? StrView8(entry->value) : StrView8();
}

int64_t SettingsStore::GetInt(StrView8 key) const {
    const StrView8 text = Value(key);
    // SetInt writes negative numbers with a sign; everything else reads digit by digit. The
    // negation wraps as the digits do: a file may hold any text.
    if (text.StartsWith("-"))
        return static_cast<int64_t>(0 - static_cast<uint64_t>(text.From(1).ParseDecimal()));
    return text.ParseDecimal();
}

void SettingsStore::SetInt(StrView8 key, int64_t value) {
    StrBuf8<kIntTextLength> text;
    // When SetDecimal refuses the number, the key keeps its earlier value.
    if (text.SetDecimal(value)) SetText(key, text);
}

void SettingsStore::GetText(StrView8 key, EditStr8& out) const { out.Assign(Value(key)); }

void SettingsStore::SetText(StrView8 key, StrView8 value) {
    if (!IsStorableKey(key)) return;
    // The value is brought to its final form before the comparison below: "ab\rc" becomes "abc",
    // copying stops when the buffer is full, and a password gets its length limit. Setting the
    // same raw text twice therefore counts as one change.
    StrBuf8<SettingsEntry::kTextCapacity> clean;
    for (int32_t i = 0; i < value.Length() && !clean.IsFull(); ++i)
        if (value.Data()[i] != '\r') clean.AppendChar(value.Data()[i]);
    if (IsPasswordKey(key)) LimitPasswordLength(clean);
    const SettingsEntry* entry = table_.Find(key);
    if (entry != nullptr && StrView8(entry->value).Equals(clean)) return;
    table_.Set(key, clean);
    unsaved_ = true;
    // Called last, because the hook may save or ask Unsaved() and must find the new value and the
    // flag in place.
    if (change_hook_) change_hook_();
}

// Each field that differs calls the change hook, so one account can trigger it up to five times.
// An unknown protocol stores nothing.
void SettingsStore::SaveAccount(const AccountRecord& account) {
    const ServiceSettings* service = FindServiceSettings(account.protocol);
    if (!service) return;
    SetText(AccountKey(*service, account_field::kHost), account.host);
    SetText(AccountKey(*service, account_field::kLogin), account.login);
    SetText(AccountKey(*service, account_field::kPassword), account.password);
    SetInt(AccountKey(*service, account_field::kPort), account.port);
    SetInt(AccountKey(*service, account_field::kStatus), account.status);
}

AccountRecord SettingsStore::LoadAccount(int32_t service) const {
    const ServiceSettings* s = FindServiceSettings(service);
    // An unknown service yields a placeholder record with -1 as service and port, not an error.
    if (!s) return AccountRecord(-1, "", -1, "", "", kStatusOnline, 1);

    StrView8 host = Value(AccountKey(*s, account_field::kHost));
    if (host.IsEmpty()) host = s->default_host;
    // A port outside the TCP range would be cut to some other port by the socket layer.
    int64_t port = GetInt(AccountKey(*s, account_field::kPort));
    // A stored port of 0 or 70000 loads as the service's default; the table itself is not
    // corrected.
    if (port <= 0 || port > kMaxPort) port = s->default_port;
    // Offline is never a status to start with; unknown codes would index past the status tables.
    int64_t status = GetInt(AccountKey(*s, account_field::kStatus));
    // Checked after clamping, since 4294967297 cast directly would become 1 and could pass for
    // another status.
    if (status == kStatusOffline || !IsValidStatus(ClampToInt32(status))) status = kStatusOnline;

    AccountRecord account(
        service, host, static_cast<int32_t>(port), Value(AccountKey(*s, account_field::kLogin)),
        Value(AccountKey(*s, account_field::kPassword)), static_cast<int32_t>(status), Attempts());
    // Set by service number, as no account key stores this flag.
    if (service == kGoogleTalk) account.secure = 1;
    return account;
}

// WithGroups and OnlineOnly take any nonzero number as on, while the other flags need exactly 1: a
// "2" in the file turns groups on but leaves Autoconnect off. SetFlag writes only 0 or 1.
bool SettingsStore::WithGroups() const { return IsNonZero(settings_key::kWithGroups); }
void SettingsStore::SetWithGroups(bool on) { SetFlag(settings_key::kWithGroups, on); }
bool SettingsStore::OnlineOnly() const { return IsNonZero(settings_key::kOnlineOnly); }
void SettingsStore::SetOnlineOnly(bool on) { SetFlag(settings_key::kOnlineOnly, on); }
bool SettingsStore::Autoconnect() const { return IsOne(settings_key::kAutoconnect); }
void SettingsStore::SetAutoconnect(bool on) { SetFlag(settings_key::kAutoconnect, on); }
int32_t SettingsStore::Codepage() const { return ClampToInt32(GetInt(settings_key::kCodepage)); }
void SettingsStore::SetCodepage(int32_t codepage) { SetInt(settings_key::kCodepage, codepage); }
// A negative count in the file reads as 0. LoadAccount passes this global value to the record of
// each known service.
int32_t SettingsStore::Attempts() const {
    return std::max<int32_t>(0, ClampToInt32(GetInt(settings_key::kAttempts)));
}
void SettingsStore::SetAttempts(int32_t attempts) { SetInt(settings_key::kAttempts, attempts); }
bool SettingsStore::SendByEnter() const { return IsOne(settings_key::kSendByEnter); }
void SettingsStore::SetSendByEnter(bool on) { SetFlag(settings_key::kSendByEnter, on); }
bool SettingsStore::NewMsgSound() const { return IsOne(settings_key::kNewMsgSound); }
void SettingsStore::SetNewMsgSound(bool on) { SetFlag(settings_key::kNewMsgSound, on); }
bool SettingsStore::UserOnlineSound() const { return IsOne(settings_key::kUserOnlineSound); }
void SettingsStore::SetUserOnlineSound(bool on) { SetFlag(settings_key::kUserOnlineSound, on); }
bool SettingsStore::NewMsgVibrate() const { return IsOne(settings_key::kNewMsgVibrate); }
void SettingsStore::SetNewMsgVibrate(bool on) { SetFlag(settings_key::kNewMsgVibrate, on); }
bool SettingsStore::UserOnlineVibrate() const { return IsOne(settings_key::kUserOnlineVibrate); }
void SettingsStore::SetUserOnlineVibrate(bool on) { SetFlag(settings_key::kUserOnlineVibrate, on); }
void SettingsStore::NewMsgSoundFile(EditStr8& out) const {
    GetText(settings_key::kNewMsgSoundFile, out);
}
void SettingsStore::SetNewMsgSoundFile(StrView8 path) {
    SetText(settings_key::kNewMsgSoundFile, path);
}
void SettingsStore::UserOnlineSoundFile(EditStr8& out) const {
    GetText(settings_key::kUserOnlineSoundFile, out);
}
void SettingsStore::SetUserOnlineSoundFile(StrView8 path) {
    SetText(settings_key::kUserOnlineSoundFile, path);
}

}  // namespace quillo
