/*
 * Holds the built-in settings of the services and the global defaults, and fills a table from
 * both. AccountKey joins prefix and field for the defaults here and for the store's account reads
 * and writes, so both reach the same entries. The order of the two arrays is an order of
 * insertion, which decides the file order of new keys that share a bucket.
 */
#include "storage/settings_keys.h"

#include "core/model/protocol_id.h"

namespace quillo {

namespace {

constexpr ServiceSettings kServices[] = {
    {kIcq, "ICQ", "login.icq.com", 5190},
    {kMsn, "MSN", "messenger.hotmail.com", 1863},
    {kAol, "AOL", "login.oscar.aol.com", 5190},
    {kJabber, "Jabber", "jabber.org", 5222},
    {kGoogleTalk, "Google", "talk.google.com", 5223},
    {kYahoo, "Yahoo", "scs.msg.yahoo.com", 5050},
};

struct GlobalDefault {
    StrView8 key;
    StrView8 value;
};

constexpr GlobalDefault kGlobals[] = {
    {settings_key::kWithGroups, "0"},     {settings_key::kOnlineOnly, "0"},
    {settings_key::kAutoconnect, "0"},    {settings_key::kCodepage, "0"},
    {settings_key::kAttempts, "10"},      {settings_key::kSendByEnter, "0"},
    {settings_key::kNewMsgSound, "0"},    {settings_key::kUserOnlineSound, "0"},
    {settings_key::kNewMsgVibrate, "0"},  {settings_key::kUserOnlineVibrate, "0"},
    {settings_key::kNewMsgSoundFile, ""}, {settings_key::kUserOnlineSoundFile, ""},
};

}  // namespace

std::span<const ServiceSettings> AllServiceSettings() { return kServices; }

const ServiceSettings* FindServiceSettings(int32_t service) {
    for (const ServiceSettings& s : kServices)
        if (s.service == service) return &s;
    return nullptr;
}

SettingsKey AccountKey(const ServiceSettings& service, StrView8 field) {
    SettingsKey key(service.prefix);
    key.AppendChar('_');
    key.Append(field);
    return key;
}

// The underscore is part of the match: "ICQ_passwd" is a password key, a bare "passwd" is not.
bool IsPasswordKey(StrView8 key) { return key.EndsWith("_passwd"); }

void PutDefaultSettings(SettingsTable& table) {
    for (const ServiceSettings& s : kServices) {
        // Ten characters hold the largest int32_t, 2147483647.
        StrBuf8<10> port;
        port.SetDecimal(s.default_port);
        table.Set(AccountKey(s, account_field::kHost), s.default_host);
        table.Set(AccountKey(s, account_field::kPort), port);
        table.Set(AccountKey(s, account_field::kLogin), "");
        table.Set(AccountKey(s, account_field::kPassword), "");
        table.Set(AccountKey(s, account_field::kStatus), "1");
    }
    for (const GlobalDefault& g : kGlobals) table.Set(g.key, g.value);
}

}  // namespace quillo
