// The status commands of the main window's status menu: one command per service and status the
// menu offers, and the commands that set every service at once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace quillo::ui {

struct StatusCommand {
    uint32_t command;
    int32_t service;
    int32_t status;
};

// The service and status a single-service command sets; none for any other command.
std::optional<StatusCommand> FindStatusCommand(uint32_t command);
// The command of a service's status; 0 when the menu has none.
uint32_t StatusCommandFor(int32_t service, int32_t status);

// What an all-services command asks of each service, in the order the requests are made
// (Jabber, Google Talk, MSN, Yahoo, ICQ, AOL); empty for any other command. The all-offline
// command is not among them: it stops the services.
std::span<const StatusCommand> AllServicesRequests(uint32_t command);

// Where a service's submenu stands in the status menu; -1 for no service.
int StatusMenuPosition(int32_t service);

// The order in which the all-services commands visit the services.
std::span<const int32_t> AllServicesOrder();

}  // namespace quillo::ui
