// The status icon table: own statuses in the status bar and contacts' statuses.
#include <gtest/gtest.h>

#include "core/model/protocol_id.h"
#include "ui/common/status_icons.h"

namespace quillo::testing {
namespace {

struct IconCase {
    int32_t service;
    int32_t status;
    int own;
    int contact;
};

TEST(StatusIconsTest, OwnAndContactIconsFollowTheTable) {
    const IconCase cases[] = {
        {kIcq, kStatusOffline, 230, 230},
        {kIcq, kStatusInvisible, 236, 236},
        {kAol, kStatusAway, 239, 239},
        {kAol, kStatusBusy, 232, 232},  // AOL has no busy icon: ICQ's
        {kMsn, kStatusFreeForChat, 244, 244},
        {kYahoo, kStatusNotAvailable, 251, 251},
        {kYahoo, kStatusInvisible, 253, 236},  // 253 only for the user's own status
        {kJabber, kStatusAway, 259, 259},
        {kGoogleTalk, kStatusOnline, 273, 273},
        {kGoogleTalk, kStatusInvisible, 236, 236},
        {7, kStatusAway, 235, 235},  // unknown services use ICQ's icons
    };
    for (const IconCase& c : cases) {
        ContactRecord contact(c.service);
        contact.status = c.status;
        EXPECT_EQ(ui::OwnStatusIcon(c.service, c.status), c.own) << c.service << "/" << c.status;
        EXPECT_EQ(ui::ContactStatusIcon(contact), c.contact) << c.service << "/" << c.status;
    }
}

TEST(StatusIconsTest, BlockedMsnContactsShowTheBlockedIcons) {
    ContactRecord contact(kMsn);
    contact.blocked = 1;
    EXPECT_EQ(ui::ContactStatusIcon(contact), 270);
    contact.status = kStatusAway;
    EXPECT_EQ(ui::ContactStatusIcon(contact), 271);
    EXPECT_EQ(ui::OwnStatusIcon(kMsn, kStatusAway), 246);
    // The blocked flag means nothing on other services.
    contact.protocol = kJabber;
    EXPECT_EQ(ui::ContactStatusIcon(contact), 259);
}

}  // namespace
}  // namespace quillo::testing
