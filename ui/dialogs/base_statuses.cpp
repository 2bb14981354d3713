/*
 * Gives each service's list of base statuses and turns a status into its display name. The lists
 * are fixed arrays handed out as spans, so callers need not copy or free them.
 */
#include "ui/dialogs/base_statuses.h"

#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"
#include "ui/common/ui_text.h"

namespace quillo::ui {

namespace {

constexpr int32_t kAolBase[] = {kStatusAway};
// The order is what the user sees, and a position means different things per service: index 2 is
// not available for Jabber but busy for Google Talk. Translate a row through the same service's
// list.
constexpr int32_t kJabberBase[] = {kStatusOnline, kStatusAway, kStatusNotAvailable, kStatusBusy,
                                   kStatusInvisible};
constexpr int32_t kGoogleBase[] = {kStatusOnline, kStatusAway, kStatusBusy};
constexpr int32_t kYahooBase[] = {kStatusOnline, kStatusAway};
constexpr int32_t kMsnBase[] = {kStatusOnline, kStatusAway, kStatusNotAvailable, kStatusBusy};

}  // namespace

std::span<const int32_t> BaseStatusesOf(int32_t service) {
    switch (service) {
        case kAol:
            return kAolBase;
        case kJabber:
            return kJabberBase;
        case kGoogleTalk:
            return kGoogleBase;
        case kYahoo:
            return kYahooBase;
        case kMsn:
            return kMsnBase;
        // An empty span means the service has no custom statuses; AppDialogs::CustomStatuses opens
        // nothing for it.
        default:
            return {};
    }
}

QString BaseStatusName(const lang::ResourceLibrary& library, int32_t status) {
    uint32_t id = 0;
    switch (status) {
        case kStatusOnline:
            id = res::kStrStatusOnline;
            break;
        case kStatusAway:
            id = res::kStrStatusAway;
            break;
        case kStatusNotAvailable:
            id = res::kStrStatusNotAvailable;
            break;
        case kStatusBusy:
            id = res::kStrStatusBusy;
            break;
        case kStatusInvisible:
            id = res::kStrStatusInvisible;
            break;
        default:
            // An unknown status gives an empty string without a lookup in the library.
            return {};
    }
    return LibraryText(library, id);
}

}  // namespace quillo::ui
