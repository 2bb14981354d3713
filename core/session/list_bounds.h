// How much of a server's contact list a service keeps, and the one report that tells a list was
// cut: a server listing without end must not grow memory (or the window's list) without end.
#pragma once

#include <array>
#include <cstdint>

#include "core/session/session_host.h"
#include "core/text/str.h"

namespace quillo {

inline constexpr int32_t kMaxContactsPerService = 20000;
inline constexpr int32_t kMaxGroupsPerService = 1000;

// The first Report of each kind after construction (or Rearm) writes a log line and raises
// ImEvent::ContactListCut for the service; later ones do nothing, so a flood of excess entries
// costs no flood of events.
class ListCutReport {
  public:
    enum class Cut { kContacts, kGroups };
    void Report(SessionHost& host, int32_t service, Cut what);
    void Rearm() { reported_ = {}; }

  private:
    std::array<bool, 2> reported_{};
};

}  // namespace quillo
