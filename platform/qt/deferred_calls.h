// Calls that run from the Qt event loop after the current event has been handled, and only while
// their owner still exists. The owner may destroy itself inside such a call: nothing touches it
// afterwards, and calls still queued for a destroyed owner are skipped.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <functional>
#include <memory>
#include <utility>

namespace quillo::platform {

class DeferredCalls {
  public:
    // Any thread (the call itself runs on the application's thread). Needs a QCoreApplication.
    void Post(std::function<void()> call) const {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive = std::weak_ptr<const int>(token_), call = std::move(call)] {
                if (!alive.expired()) call();
            },
            Qt::QueuedConnection);
    }

  private:
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

}  // namespace quillo::platform
