// Heap bytes per contact that the session manager keeps for a service's list (the list every
// session reports into), at a small list and at the bound of a service; and the cost of the
// contacts a server lists beyond the bound (dropped: no memory, one report).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "core/session/list_bounds.h"
#include "core/session_manager/session_manager.h"
#include "platform/clock.h"
#include "platform/timers.h"

namespace quillo {
namespace {

class ListingSession final : public ImSession {
  public:
    using ImSession::ImSession;
    void Connect() override {}
    void SetStatusWithText(int32_t, StrView8) override {}
    void SetStatus(int32_t) override {}
    SendResult SendMessage(const MessageRecord&) override { return SendResult::kSent; }
    void Report(ContactRecord& contact) { host().Notify(contact); }
};

class NoSettings final : public SettingsAccess {
  public:
    int64_t GetInt(StrView8) const override { return 0; }
    void SetInt(StrView8, int64_t) override {}
    void GetText(StrView8, EditStr8& out) const override { out.Zero(); }
    void SetText(StrView8, StrView8) override {}
    void SaveAccount(const AccountRecord&) override {}
    AccountRecord LoadAccount(int32_t) const override { return AccountRecord(); }
};

// Small blocks and the large ones mapped on their own (the list's slot and index arrays).
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Lists state.range(0) contacts of a Jabber roster (ids, names and groups as servers send them);
// with state.range(1) the session first announces the list's size, as a server's count allows.
void BM_ContactMemory(benchmark::State& state) {
    const int32_t listed = static_cast<int32_t>(state.range(0));
    const bool announced = state.range(1) != 0;
    double bytes_per_kept = 0;
    int64_t kept = 0;
    for (auto _ : state) {
        NoSettings settings;
        platform::ManualClock clock;
        platform::Timers timers(clock);
        ListingSession* session = nullptr;
        const size_t before = HeapInUse();
        {
            SessionManager manager(settings, timers);
            manager.RegisterFactory(
                kJabber, [&](SessionHost& host, AccountRecord& account, SettingsAccess&) {
                    auto made = std::make_unique<ListingSession>(host, account);
                    session = made.get();
                    return made;
                });
            manager.Start(AccountRecord(kJabber, "example.com", 5222, "me@example.com", "pw",
                                        kStatusOnline, 10));
            if (announced) session->ExpectContacts(listed);
            ContactRecord contact(kJabber);
            contact.code = ImEvent::ContactAdded;
            for (int32_t i = 0; i < listed; ++i) {
                const std::string id = "contact" + std::to_string(i) + "@example.com";
                contact.id = id;
                contact.name = "Contact " + std::to_string(i);
                contact.group = i % 2 == 0 ? StrView8("Friends") : StrView8("Work");
                session->Report(contact);
            }
            kept = manager.AppContacts().Count();
            bytes_per_kept = kept > 0 ? static_cast<double>(HeapInUse() - before) / kept : 0;
        }
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["bytes_per_contact"] = bytes_per_kept;
}

BENCHMARK(BM_ContactMemory)
    ->ArgsProduct({{5000, kMaxContactsPerService, 4 * kMaxContactsPerService}, {0, 1}})
    ->ArgNames({"listed", "announced"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillo
