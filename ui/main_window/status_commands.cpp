/*
 * Holds the fixed tables that tie menu commands to services and statuses, with lookups in both
 * directions. A single-service command maps to one row, while an all-services command maps to a
 * ready list of one request per service. Those lists are built at compile time from one service
 * order, which AllServicesOrder also hands out for stopping the services. The lookups change
 * nothing and report an unknown key by an empty result, 0 or -1.
 */
#include "ui/main_window/status_commands.h"

#include <algorithm>
#include <array>

#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"

namespace quillo::ui {

namespace {

using namespace quillo::res;

// Not every pair exists: AOL has no row for not available or busy, Google Talk none for not
// available or invisible. FindStatusCommand takes the first match, so a command may stand here
// only once.
constexpr StatusCommand kStatusCommands[] = {
    {kCmdIcqOnline, kIcq, kStatusOnline},
    {kCmdIcqAway, kIcq, kStatusAway},
    {kCmdIcqNotAvailable, kIcq, kStatusNotAvailable},
    {kCmdIcqBusy, kIcq, kStatusBusy},
    {kCmdIcqInvisible, kIcq, kStatusInvisible},
    {kCmdIcqOffline, kIcq, kStatusOffline},
    {kCmdAolOnline, kAol, kStatusOnline},
    {kCmdAolAway, kAol, kStatusAway},
    {kCmdAolInvisible, kAol, kStatusInvisible},
    {kCmdAolOffline, kAol, kStatusOffline},
    {kCmdMsnOnline, kMsn, kStatusOnline},
    {kCmdMsnAway, kMsn, kStatusAway},
    {kCmdMsnNotAvailable, kMsn, kStatusNotAvailable},
    {kCmdMsnBusy, kMsn, kStatusBusy},
    {kCmdMsnInvisible, kMsn, kStatusInvisible},
    {kCmdMsnOffline, kMsn, kStatusOffline},
    {kCmdYahooOnline, kYahoo, kStatusOnline},
    {kCmdYahooAway, kYahoo, kStatusAway},
    {kCmdYahooNotAvailable, kYahoo, kStatusNotAvailable},
    {kCmdYahooBusy, kYahoo, kStatusBusy},
    {kCmdYahooInvisible, kYahoo, kStatusInvisible},
    {kCmdYahooOffline, kYahoo, kStatusOffline},
    {kCmdJabberOnline, kJabber, kStatusOnline},
    {kCmdJabberAway, kJabber, kStatusAway},
    {kCmdJabberNotAvailable, kJabber, kStatusNotAvailable},
    {kCmdJabberBusy, kJabber, kStatusBusy},
    {kCmdJabberInvisible, kJabber, kStatusInvisible},
    {kCmdJabberOffline, kJabber, kStatusOffline},
    {kCmdGoogleOnline, kGoogleTalk, kStatusOnline},
    {kCmdGoogleAway, kGoogleTalk, kStatusAway},
    {kCmdGoogleBusy, kGoogleTalk, kStatusBusy},
    {kCmdGoogleOffline, kGoogleTalk, kStatusOffline},
};

// Changing this order changes the order in which services are both set and stopped.
constexpr std::array<int32_t, kServiceCount> kAllServicesOrder = {kJabber, kGoogleTalk, kMsn,
                                                                  kYahoo,  kIcq,        kAol};

// Every service gets the command's status, except where the table says otherwise.
constexpr std::array<StatusCommand, kServiceCount> Requests(uint32_t command, int32_t status,
                                                            int32_t google_status,
                                                            int32_t aol_status) {
    std::array<StatusCommand, kServiceCount> requests{};
    for (size_t i = 0; i < kAllServicesOrder.size(); ++i) {
        const int32_t service = kAllServicesOrder[i];
        const int32_t s = service == kGoogleTalk ? google_status
                          : service == kAol      ? aol_status
                                                 : status;
        // Each entry repeats the command, which lets AllServicesRequests recognise a list by its
        // first entry.
        requests[i] = StatusCommand{command, service, s};
    }
    return requests;
}

// The arguments after the command are the general status, then Google Talk's, then AOL's. All busy
// therefore asks busy of Jabber, Google Talk, MSN, Yahoo and ICQ but online of AOL, and all not
// available asks away of Google Talk and AOL.
constexpr std::array<StatusCommand, kServiceCount> kAllServicesRequests[] = {
    Requests(kCmdAllOnline, kStatusOnline, kStatusOnline, kStatusOnline),
    Requests(kCmdAllAway, kStatusAway, kStatusAway, kStatusAway),
    Requests(kCmdAllNotAvailable, kStatusNotAvailable, kStatusAway, kStatusAway),
    Requests(kCmdAllBusy, kStatusBusy, kStatusBusy, kStatusOnline),
    Requests(kCmdAllInvisible, kStatusInvisible, kStatusInvisible, kStatusInvisible),
};

}  // namespace

std::optional<StatusCommand> FindStatusCommand(uint32_t command) {
    const auto* it =
        std::find_if(std::begin(kStatusCommands), std::end(kStatusCommands),
                     [command](const StatusCommand& c) { return c.command == command; });
    if (it == std::end(kStatusCommands)) return std::nullopt;
    return *it;
}

// The reverse of FindStatusCommand. AOL with busy, for example, matches no row and gives 0, so 0
// must not be used as a command.
uint32_t StatusCommandFor(int32_t service, int32_t status) {
    for (const StatusCommand& c : kStatusCommands) {
        if (c.service == service && c.status == status) return c.command;
    }
    return 0;
}

// The span points into a constant table and stays valid for the whole run, so callers may keep it.
// Run uses its emptiness as the test for an all-services command.
std::span<const StatusCommand> AllServicesRequests(uint32_t command) {
    for (const auto& requests : kAllServicesRequests) {
        if (requests[0].command == command) return requests;
    }
    return {};
}

std::span<const int32_t> AllServicesOrder() { return kAllServicesOrder; }

// The result is an index into the status menu's entries and must match the order in the menu
// resource. ShowStatusMenu turns away the -1 before indexing.
int StatusMenuPosition(int32_t service) {
    switch (service) {
        case kIcq:
            return kStatusPosIcq;
        case kAol:
            return kStatusPosAol;
        case kMsn:
            return kStatusPosMsn;
        case kYahoo:
            return kStatusPosYahoo;
        case kJabber:
            return kStatusPosJabber;
        case kGoogleTalk:
            return kStatusPosGoogleTalk;
        default:
            return -1;
    }
}

}  // namespace quillo::ui
