// A test's own main loop (and the test certificate authority trusted), with a count of posts (the
// loop's wake hook runs after each one) so that a test can wait for a worker thread to have posted
// without delivering the message.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/main_loop.h"
#include "tests/peers/test_certificate_authority.h"

namespace quillo::net {

inline constexpr int kWaitMs = 5000;

class LoopTest : public ::testing::Test {
  protected:
    LoopTest() {
        // The process's TLS trust store is read at the first TLS use, whichever test makes it.
        peers::TestCertificateAuthority::Shared();
        loop_.SetWakeHook([this] {
            std::lock_guard lock(posts_mutex_);
            ++posts_;
            posts_changed_.notify_all();
        });
    }
    ~LoopTest() override { loop_.SetWakeHook({}); }

    bool PumpUntil(const std::function<bool()>& done, int timeout_ms = kWaitMs) {
        return loop_.RunUntil(done, timeout_ms);
    }
    int Posts() {
        std::lock_guard lock(posts_mutex_);
        return posts_;
    }
    // Waits, without delivering anything, until at least count posts were made in all.
    bool WaitForPosts(int count, int timeout_ms = kWaitMs) {
        std::unique_lock lock(posts_mutex_);
        return posts_changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                       [&] { return posts_ >= count; });
    }

    platform::MainLoop loop_;

  private:
    std::mutex posts_mutex_;
    std::condition_variable posts_changed_;
    int posts_ = 0;
};

}  // namespace quillo::net
