// Helpers shared by the Qt tests.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>

#include "core/text/str.h"
#include "lang/resource_library.h"
#include "platform/qt/window_layout.h"

namespace quillo::testing {

// Runs the Qt event loop until done() holds or timeout_ms have passed; returns done(). Waits for
// events, never spins.
inline bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000) {
    const QDeadlineTimer deadline(timeout_ms);
    QEventLoop loop;
    QTimer wake;  // ends the wait at the deadline when no event comes
    wake.setSingleShot(true);
    while (!done() && !deadline.hasExpired()) {
        wake.start(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

// Delivers everything queued now (deferred commands, posted calls).
inline void DrainEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

inline std::string LanguageLibraryPath(const char* file) {
    return std::string(QUILLO_LANG_DIR) + "/" + file;
}

// The program's window layout for as long as it lives; the one before comes back after.
class ScopedWindowLayout {
  public:
    explicit ScopedWindowLayout(platform::WindowLayout layout)
        : before_(platform::CurrentWindowLayout()) {
        platform::SetWindowLayout(layout);
    }
    ~ScopedWindowLayout() { platform::SetWindowLayout(before_); }
    ScopedWindowLayout(const ScopedWindowLayout&) = delete;
    ScopedWindowLayout& operator=(const ScopedWindowLayout&) = delete;

  private:
    platform::WindowLayout before_;
};

inline QString ToQ(StrView16 text) { return QString::fromUtf16(text.Data(), text.Length()); }

}  // namespace quillo::testing
