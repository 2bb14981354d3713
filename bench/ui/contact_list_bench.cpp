// The contact list with 5000 contacts over the six services (ten groups each, every third
// contact online): filling it from the contact events, and switching each option on and off.
#include <benchmark/benchmark.h>

#include <QWidget>
#include <memory>
#include <string>

#include "bench_qt.h"
#include "core/model/protocol_id.h"
#include "platform/clock.h"
#include "platform/timers.h"
#include "storage/settings_store.h"
#include "ui/contact_list/contact_list_view.h"

namespace quillo::bench {
namespace {

constexpr int kContacts = 5000;
constexpr int kGroupsPerService = 10;

class AllConnected final : public ui::ContactListHost {
  public:
    bool IsConnected(int32_t) const override { return true; }
    void OpenChat(const ContactRecord&) override {}
};

// Depends on n alone, so BM_StatusFlood can build contact n again and reach the one that Fill
// added under the same service and id.
ContactRecord NthContact(int n) {
    ContactRecord contact(kFirstService + n % kServiceCount);
    const std::string id = "contact" + std::to_string(n) + "@example.com";
    // The service changes with each n and the group only after a full round of services, so every
    // service gets all ten groups. With six services, n = 67 falls on kFirstService + 1 (67 % 6 =
    // 1) and in group 1 (67 / 6 = 11, 11 % 10 = 1).
    const int group = (n / kServiceCount) % kGroupsPerService;
    contact.id = id;
    contact.name = "Contact " + std::to_string(n);
    contact.group = "Group " + std::to_string(group);
    contact.ref = std::to_string(group);
    // Online are 0, 3, 6 up to 4998, which makes 1667 of the 5000.
    contact.status = n % 3 == 0 ? kStatusOnline : kStatusOffline;
    return contact;
}

SettingsStoreOptions InMemory() {
    SettingsStoreOptions options;
    options.use_secret_service = false;
    return options;
}

// Member order matters: the view is built from host, settings and timers, and the timers from the
// clock, so the view is declared last and destroyed first. Nothing in this file advances the
// clock.
struct ListOnScreen {
    explicit ListOnScreen(bool with_groups) {
        window.resize(320, 480);
        view.Create(window);
        view.Widget()->setGeometry(0, 0, 320, 480);
        window.show();
        // Both options are set while the list is still empty, so Fill already runs under the
        // grouping being measured.
        view.SetOnlineOnly(false);
        view.SetWithGroups(with_groups);
    }
    void Fill() {
        for (int n = 0; n < kContacts; ++n) view.AddContact(NthContact(n));
    }

    SettingsStore settings{std::string(), InMemory()};
    platform::ManualClock clock;
    platform::Timers timers{clock};
    AllConnected host;
    QWidget window;
    ui::ContactListView view{host, settings, timers};
};

void BM_FillContactList(benchmark::State& state) {
    EnsureQtApplication();
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that reset can destroy the list while the timer is paused.
        auto list = std::make_unique<ListOnScreen>(state.range(0) != 0);
        state.ResumeTiming();
        list->Fill();
        ProcessEvents();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) != 0 ? "5000 contacts, with groups" : "5000 contacts, flat");
}
BENCHMARK(BM_FillContactList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ToggleOnlineOnly(benchmark::State& state) {
    EnsureQtApplication();
    ListOnScreen list(state.range(0) != 0);
    list.Fill();
    ProcessEvents();
    for (auto _ : state) {
        // Each change gets its own ProcessEvents, so the layout and painting of both states are
        // paid for. The iteration ends with the option off, as ListOnScreen set it, and the next
        // one starts from the same state.
        list.view.SetOnlineOnly(true);
        ProcessEvents();
        list.view.SetOnlineOnly(false);
        ProcessEvents();
    }
    state.SetLabel("on and off, " + std::string(state.range(0) != 0 ? "with groups" : "flat"));
}
BENCHMARK(BM_ToggleOnlineOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ToggleWithGroups(benchmark::State& state) {
    EnsureQtApplication();
    // Starts flat and each iteration ends flat, so every switch to groups regroups the whole list.
    ListOnScreen list(false);
    list.Fill();
    ProcessEvents();
    for (auto _ : state) {
        list.view.SetWithGroups(true);
        ProcessEvents();
        list.view.SetWithGroups(false);
        ProcessEvents();
    }
    state.SetLabel("on and off");
}
BENCHMARK(BM_ToggleWithGroups)->Unit(benchmark::kMillisecond);

void BM_ClearService(benchmark::State& state) {
    EnsureQtApplication();
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing uses up the contacts, so each iteration needs a newly filled list, made with
        // the timer paused.
        ListOnScreen list(true);
        list.Fill();
        ProcessEvents();
        state.ResumeTiming();
        // The upper bound is inclusive. 5000 contacts over six services leave 834 on each of the
        // first two and 833 on each of the others.
        for (int32_t service = kFirstService; service <= kLastService; ++service) {
            list.view.ClearService(service);
        }
        ProcessEvents();
    }
    state.SetLabel("all six services of 5000 contacts");
}
BENCHMARK(BM_ClearService)->Unit(benchmark::kMillisecond);

// Every contact changes status and status text, range(0) changes per turn of the event loop.
void BM_StatusFlood(benchmark::State& state) {
    EnsureQtApplication();
    ListOnScreen list(true);
    list.Fill();
    ProcessEvents();
    // Used as a divisor below, so the benchmark's argument must not be zero.
    const int per_turn = static_cast<int>(state.range(0));
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int n = 0; n < kContacts; ++n) {
            ContactRecord contact = NthContact(n);
            // Adding the round moves the online third along: contacts 2, 5, 8 in round 1, then 1,
            // 4, 7 in round 2. Without it, later rounds would send the statuses the list already
            // shows.
            contact.status = (n + round) % 3 == 0 ? kStatusOnline : kStatusAway;
            contact.status_text = u"back soon";
            list.view.UpdateContactStatus(contact);
            // At 100 per turn this runs 50 times a round; the call after the loop handles what is
            // left when per_turn does not divide 5000.
            if ((n + 1) % per_turn == 0) ProcessEvents();
        }
        ProcessEvents();
    }
    state.SetLabel("5000 contacts, " + std::to_string(per_turn) + " per turn");
}
BENCHMARK(BM_StatusFlood)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillo::bench
