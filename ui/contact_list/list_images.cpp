/*
 * Picks a service's pair of group pictures and hands out icons by number, loading each on first
 * use and keeping it in its array.
 */
#include "ui/contact_list/list_images.h"

#include "core/model/protocol_id.h"
#include "platform/qt/program_icons.h"

namespace quillo::ui {

int ClosedGroupImage(int32_t service) {
    switch (service) {
        case kIcq:
            return 2;
        case kMsn:
            return 4;
        case kYahoo:
            return 6;
        case kJabber:
            return 8;
        case kGoogleTalk:
            return 14;
        default:
            return 0;
    }
}

const QIcon& ListImages::GroupImage(int index) {
    if (index < 0 || index >= kGroupImages) return none_;
    QIcon& icon = groups_[static_cast<size_t>(index)];
    // An icon that failed to load stays null and is tried again at the next call.
    if (icon.isNull()) icon = platform::ProgramIcon(platform::kFirstProgramBitmap + index);
    return icon;
}

const QIcon& ListImages::StatusIcon(int number) {
    // Icon 232 is kept at index 2; 229 gives -1 and so the null icon.
    const int index = number - kFirstIcon;
    if (index < 0 || index >= kIcons) return none_;
    QIcon& icon = icons_[static_cast<size_t>(index)];
    if (icon.isNull()) icon = platform::ProgramIcon(number);
    return icon;
}

}  // namespace quillo::ui
