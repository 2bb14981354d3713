/*
 * Keeps the live workers by key and the list of waiting ones in a single static object.
 * StartWaiting and FailAll post a message to each worker concerned instead of calling its handler,
 * so they can run on another thread than the loop's.
 */
#include "net/socket_registry.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <vector>

#include "net/socket_messages.h"
#include "net/socket_worker.h"

namespace quillo::net {
namespace {

struct Registries {
    std::recursive_mutex lock;
    std::unordered_map<uintptr_t, SocketWorker*> live;
    std::vector<SocketWorker*> waiting;
};

Registries& Get() {
    static Registries registries;
    return registries;
}

}  // namespace

std::recursive_mutex& SocketRegistry::Lock() { return Get().lock; }

uintptr_t SocketRegistry::NewKey() {
    static std::atomic<uintptr_t> next{1};
    // The counter is atomic, so a key can be drawn without holding the lock; the first one is 1.
    return next.fetch_add(1);
}

void SocketRegistry::Add(uintptr_t key, SocketWorker& worker) { Get().live[key] = &worker; }

void SocketRegistry::Remove(uintptr_t key) { Get().live.erase(key); }

SocketWorker* SocketRegistry::Find(uintptr_t key) {
    const auto& live = Get().live;
    const auto it = live.find(key);
    return it == live.end() ? nullptr : it->second;
}

void SocketRegistry::AddWaiting(SocketWorker& worker) {
    auto& waiting = Get().waiting;
    // A worker is listed at most once, so StartWaiting posts it a single start.
    if (std::find(waiting.begin(), waiting.end(), &worker) == waiting.end())
        waiting.push_back(&worker);
}

void SocketRegistry::RemoveWaiting(SocketWorker& worker) {
    auto& waiting = Get().waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), &worker), waiting.end());
}

void SocketRegistry::StartWaiting() {
    // Held over both the posting and the clearing: a worker added in between would be dropped from
    // the list without its start message.
    std::lock_guard lock(Lock());
    for (SocketWorker* worker : Get().waiting) worker->PostToSelf(kSocketStartNow);
    Get().waiting.clear();
}

void SocketRegistry::FailAll() {
    std::lock_guard lock(Lock());
    for (const auto& [key, worker] : Get().live) {
        if (worker->State() != SocketWorker::kIdle)
            worker->PostToSelf(kSocketError, kSocketConnectFailed);
    }
}

}  // namespace quillo::net
