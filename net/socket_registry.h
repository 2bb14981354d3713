// The two process-wide registries of socket workers, under one recursive lock: the live workers
// (by their current key) and the workers waiting for the data connection.
#pragma once

#include <cstdint>
#include <mutex>

namespace quillo::net {

class SocketWorker;

class SocketRegistry {
  public:
    // Recursive: the data connection calls FailAll with the lock already held.
    static std::recursive_mutex& Lock();

    // A key never handed out before. Keys change with every connection attempt, so messages of
    // an earlier attempt never reach a later one.
    static uintptr_t NewKey();
    // Under Lock().
    static void Add(uintptr_t key, SocketWorker& worker);
    static void Remove(uintptr_t key);
    static SocketWorker* Find(uintptr_t key);
    static void AddWaiting(SocketWorker& worker);
    static void RemoveWaiting(SocketWorker& worker);

    // Data-connection thread (they take the lock): start every waiting worker and empty the list;
    // fail every live worker that is not idle (its connection sees OnClosed(4)).
    static void StartWaiting();
    static void FailAll();
};

}  // namespace quillo::net
