// Reactions to an event that may open a modal box or dialog. They run from the Qt loop once the
// delivery that raised the event has returned: a modal box runs a nested event loop, and that
// loop must never run inside a socket drain or a parser callback further down the stack.
#pragma once

#include <QObject>
#include <functional>
#include <utility>

namespace quillo::ui {

class AfterDelivery {
  public:
    // Runs reaction later, in the order posted; dropped when this object goes first.
    void Post(std::function<void()> reaction) {
        QMetaObject::invokeMethod(&context_, std::move(reaction), Qt::QueuedConnection);
    }

  private:
    QObject context_;
};

}  // namespace quillo::ui
