// Runs what the program has posted to the Qt loop of the test's thread: the reactions to events
// that wait until the delivery of their event has returned.
#pragma once

#include <QCoreApplication>

namespace quillo::testing {

inline void RunPostedReactions() { QCoreApplication::sendPostedEvents(); }

}  // namespace quillo::testing
