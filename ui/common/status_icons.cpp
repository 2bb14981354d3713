/*
 * Picks icon numbers from one table indexed by service and status, with the ICQ icons as the
 * fallback. ContactStatusIcon settles the MSN and Yahoo exceptions first and leaves the rest to
 * OwnStatusIcon.
 */
#include "ui/common/status_icons.h"

#include "core/model/protocol_id.h"

namespace quillo::ui {

namespace {

constexpr int kIcqFirstIcon = 230;
constexpr int kNoIcon = 0;
constexpr int kYahooInvisibleOwnIcon = 253;
constexpr int kMsnBlockedOfflineIcon = 270;
constexpr int kMsnBlockedIcon = 271;

// Per service, the icons of statuses 0 to 6; kNoIcon where the ICQ icon stands in.
constexpr int kIcons[kServiceCount][kStatusInvisible + 1] = {
    {230, 231, 232, 233, 234, 235, 236},                         // ICQ
    {237, 238, kNoIcon, kNoIcon, kNoIcon, 239, 240},             // AOL
    {241, 242, 243, 244, 245, 246, 247},                         // MSN
    {248, 249, 250, kNoIcon, 251, 252, kYahooInvisibleOwnIcon},  // Yahoo
    {254, 255, 256, 257, 258, 259, 260},                         // Jabber
    {272, 273, 274, kNoIcon, kNoIcon, 275, kNoIcon},             // Google Talk
};

int IcqIcon(int32_t status) { return kIcqFirstIcon + status; }

}  // namespace

int OwnStatusIcon(int32_t service, int32_t status) {
    // A status out of range becomes offline and an unknown service returns early, so that neither
    // is used as a table index.
    if (!IsValidStatus(status)) status = kStatusOffline;
    if (!IsValidService(service)) return IcqIcon(status);
    const int icon = kIcons[service - kFirstService][status];
    // Google Talk with status 3 finds kNoIcon and gets 230 + 3 = 233.
    return icon != kNoIcon ? icon : IcqIcon(status);
}

int ContactStatusIcon(const ContactRecord& contact) {
    const int32_t status = IsValidStatus(contact.status) ? contact.status : kStatusOffline;
    if (contact.protocol == kMsn && contact.blocked != 0) {
        return status == kStatusOffline ? kMsnBlockedOfflineIcon : kMsnBlockedIcon;
    }
    // Has to come before OwnStatusIcon, whose table would give the user's own icon 253; a contact
    // gets 230 + 6 = 236.
    if (contact.protocol == kYahoo && status == kStatusInvisible) return IcqIcon(status);
    return OwnStatusIcon(contact.protocol, status);
}

}  // namespace quillo::ui
