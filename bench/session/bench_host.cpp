#include "bench/session/bench_host.h"

#include <string>

#include "apps/cli/record_json.h"
#include "core/model/message_record.h"
#include "core/session/event_codes.h"

namespace quillo::bench {

void BenchHost::Notify(Record& record) {
    list_.Apply(record);
    if (record.code == ImEvent::ContactAdded) ++contacts_added;
    if (record.code == ImEvent::SignedIn) signed_in = true;
    if (record.As<MessageRecord>() != nullptr) ++messages;
    if (out_ == nullptr) return;
    const std::string line = cli::EventJson(record);
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fputc('\n', out_);
    if (flush_each_line_) std::fflush(out_);
}

}  // namespace quillo::bench
