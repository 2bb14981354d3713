#include "net/socket_dispatcher.h"

#include <mutex>

#include "net/socket_messages.h"
#include "net/socket_registry.h"
#include "net/socket_worker.h"

namespace quillo::net {
namespace {

class Dispatcher final : public platform::LoopTarget {
  public:
    void OnLoopMessage(const platform::LoopMessage& message) override {
        if (message.message < kSocketData || message.message > kSocketStartNow) return;
        SocketWorker* worker = nullptr;
        {
            std::lock_guard lock(SocketRegistry::Lock());
            worker = SocketRegistry::Find(message.wparam);
        }
        // Workers are created and destroyed on the loop thread, which is this one: it stays alive
        // while its message is handled (the lock is not held, so listeners may run nested loops).
        if (worker != nullptr) worker->OnMessage(message);
    }
};

}  // namespace

platform::LoopTarget& SocketDispatcher() {
    static Dispatcher dispatcher;
    return dispatcher;
}

}  // namespace quillo::net
