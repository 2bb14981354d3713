// A resolver that serves SRV records from a table, for sessions under test; it is asked on the
// connections' worker threads.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "net/srv_lookup.h"

namespace quillo::xmpp::testing {

class TableResolver final : public net::SrvResolver {
  public:
    std::vector<net::SrvRecord> Lookup(const std::string& name) override {
        std::lock_guard lock(mutex_);
        asked_.push_back(name);
        const auto found = records_.find(name);
        return found != records_.end() ? found->second : std::vector<net::SrvRecord>{};
    }
    void Serve(const std::string& name, std::vector<net::SrvRecord> records) {
        std::lock_guard lock(mutex_);
        records_[name] = std::move(records);
    }
    // The names asked for, in order.
    std::vector<std::string> Asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<net::SrvRecord>> records_;
    std::vector<std::string> asked_;
};

}  // namespace quillo::xmpp::testing
