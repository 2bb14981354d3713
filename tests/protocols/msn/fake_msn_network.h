// Stand-ins for the network and the session manager, both in tests/support/, so that the MSN
// session is driven byte by byte from a test and everything it would send is captured.
#pragma once

#include "protocols/msn/msn_network.h"
#include "tests/support/fake_msn_link.h"
#include "tests/support/recording_host.h"

namespace quillo::msn::testing {

// The session manager: tests/support/recording_host.h.
using FakeHost = ::quillo::testing::RecordingHost;
using SeenEvent = ::quillo::testing::SeenEvent;

}  // namespace quillo::msn::testing
