/*
 * Supplies a reporter that ignores each failure, as one shared object built on the first call.
 */
#include "net/connection_error_reporter.h"

namespace quillo::net {
namespace {

class SilentReporter final : public ConnectionErrorReporter {
  public:
    void ReportConnectionError(uint32_t, StrView8) override {}
};

}  // namespace

ConnectionErrorReporter& SilentConnectionErrorReporter() {
    static SilentReporter silent;
    return silent;
}

}  // namespace quillo::net
