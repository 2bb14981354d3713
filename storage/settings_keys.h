// The keys of the settings file and their defaults. Account keys are the service prefix, '_' and
// a field ("MSN_login"); the other keys are global.
#pragma once

#include <cstdint>
#include <span>

#include "core/text/str.h"
#include "storage/settings_table.h"

namespace quillo {

struct ServiceSettings {
    int32_t service;        // ProtocolId
    StrView8 prefix;        // "ICQ", "AOL", "MSN", "Yahoo", "Jabber", "Google"
    StrView8 default_host;  // the service's public login server
    int32_t default_port;
};

// The six services in the order their defaults enter the table: ICQ, MSN, AOL, Jabber,
// Google Talk, Yahoo.
std::span<const ServiceSettings> AllServiceSettings();

// The settings of a service number, or null for any other number.
const ServiceSettings* FindServiceSettings(int32_t service);

namespace account_field {
inline constexpr StrView8 kHost = "host";
inline constexpr StrView8 kLogin = "login";
inline constexpr StrView8 kPassword = "passwd";
inline constexpr StrView8 kPort = "port";
inline constexpr StrView8 kStatus = "status";
}  // namespace account_field

using SettingsKey = StrBuf8<32>;

// "<prefix>_<field>", e.g. "Yahoo_port".
SettingsKey AccountKey(const ServiceSettings& service, StrView8 field);

// Whether key holds a password (its value is stored encrypted): any key ending in "_passwd".
bool IsPasswordKey(StrView8 key);

namespace settings_key {
inline constexpr StrView8 kWithGroups = "WithGroups";
inline constexpr StrView8 kOnlineOnly = "OnlineOnly";
inline constexpr StrView8 kAutoconnect = "Autoconnect";
inline constexpr StrView8 kCodepage = "Codepage";
inline constexpr StrView8 kAttempts = "Attempts";
inline constexpr StrView8 kSendByEnter = "SendByEnter";
inline constexpr StrView8 kNewMsgSound = "NewMsgSound";
inline constexpr StrView8 kUserOnlineSound = "UserOnlineSound";
inline constexpr StrView8 kNewMsgVibrate = "NewMsgVibrate";
inline constexpr StrView8 kUserOnlineVibrate = "UserOnlineVibrate";
inline constexpr StrView8 kNewMsgSoundFile = "NewMsgSoundFile";
inline constexpr StrView8 kUserOnlineSoundFile = "UserOnlineSoundFile";
}  // namespace settings_key

// Stores the default of every known key: per service host, port, login, password and status,
// then the global keys.
void PutDefaultSettings(SettingsTable& table);

}  // namespace quillo
