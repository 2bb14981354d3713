/*
 * Tests sockets that wait for a shared data connection before they start. A test opens clients on
 * the fixture's loop, plays status values through the scripted manager, then pumps the loop until
 * the listeners show the greeting "hi" or a close. Error reports are collected under a lock and
 * waited for with a time limit. Failures of the request or the mapping have to be armed before the
 * clients connect, because connecting is what sets them off.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/connection.h"
#include "net/data_connection.h"
#include "tests/net/loop_fixture.h"
#include "tests/net/recording_listener.h"
#include "tests/peers/scripted_connection_manager.h"
#include "tests/peers/scripted_server.h"

namespace quillo::net {
namespace {

using peers::PeerConnection;
using peers::ScriptedServer;

// Collects reports so that the test can wait on one thread while they are delivered on another.
// One mutex guards the list, and readers get a copy, so no reference to the list escapes the lock.
class RecordingReporter final : public ConnectionErrorReporter {
  public:
    struct Report {
        uint32_t status;
        std::string parameters;
    };
    void ReportConnectionError(uint32_t status, StrView8 parameters) override {
        std::lock_guard lock(mutex_);
        reports_.push_back({status, parameters.ToStd()});
        changed_.notify_all();
    }
    // Returns false once kWaitMs has passed with fewer than count reports. The predicate is
    // checked before the first sleep, so a report that came earlier still counts.
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                 [&] { return reports_.size() >= count; });
    }
    std::vector<Report> Reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Report> reports_;
};

// A server that accepts count clients, greets each, and waits for each to go away.
void ServeClients(ScriptedServer& server, int count) {
    // The script runs on after this call returns, so count is captured by value. All clients are
    // accepted before the first close is awaited: with count 4 the script cannot finish until a
    // fourth client has come.
    server.Run([count](ScriptedServer& s) {
        std::vector<std::unique_ptr<PeerConnection>> clients;
        for (int i = 0; i < count; ++i) {
            clients.push_back(s.Accept());
            if (!clients.back() || !clients.back()->Send("hi"))
                return s.Fail("client " + std::to_string(i));
        }
        for (auto& client : clients) {
            if (!client->WaitForClose()) return s.Fail(client->Failure());
        }
        return true;
    });
}

class DataConnectionTest : public LoopTest {
  protected:
    // Member order matters: the connection is destroyed before the listener it was built with. The
    // unique_ptr around each Client keeps the listener's address fixed while the vector grows.
    struct Client {
        RecordingListener listener;
        std::unique_ptr<Connection> connection;
    };

    std::vector<std::unique_ptr<Client>> ConnectClients(int count, uint16_t port) {
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < count; ++i) {
            auto client = std::make_unique<Client>();
            client->connection = std::make_unique<Connection>(client->listener, 0, loop_, data_);
            client->connection->SetHost("127.0.0.1");
            client->connection->SetPort(port);
            // Connect is expected to return true even where the data connection then fails; that
            // failure arrives later, as a close at the listener.
            EXPECT_TRUE(client->connection->Connect());
            clients.push_back(std::move(client));
        }
        return clients;
    }
    bool AllGreeted(const std::vector<std::unique_ptr<Client>>& clients) {
        return PumpUntil([&] {
            for (const auto& c : clients)
                if (c->listener.received != "hi") return false;
            return true;
        });
    }
    bool AllClosed(const std::vector<std::unique_ptr<Client>>& clients) {
        const bool closed = PumpUntil([&] {
            for (const auto& c : clients)
                if (c->listener.closed.empty()) return false;
            return true;
        });
        // One more pass over the pending work gives a second close notice the chance to arrive;
        // the check below wants exactly one entry per client.
        loop_.ProcessPending();
        for (const auto& c : clients)
            EXPECT_EQ(c->listener.closed, std::vector<int32_t>{kClosedOnError});
        return closed;
    }

    // data_ is built from manager_ and reporter_, so both must be declared before it; they are
    // then also destroyed after it.
    peers::ScriptedConnectionManager manager_;
    RecordingReporter reporter_;
    DataConnection data_{manager_, reporter_, DataConnectionPacing{0, 0}};
};

TEST_F(DataConnectionTest, TwoWaitingSocketsShareOneRequestAndStartWhenItIsUp) {
    ScriptedServer server;
    ServeClients(server, 2);
    auto clients = ConnectClients(2, server.Port());
    EXPECT_FALSE(data_.IsConnected());
    EXPECT_TRUE(data_.IsEstablishing());
    loop_.WaitAndProcess(20);
    EXPECT_EQ(clients[0]->listener.connected, 0) << "sockets wait for the data connection";

    manager_.Play(kStatusConnected);
    ASSERT_TRUE(AllGreeted(clients));
    EXPECT_TRUE(data_.IsConnected());
    EXPECT_EQ(manager_.Requests(), 1);
    const ConnectionRequest request = manager_.LastRequest();
    EXPECT_EQ(request.size, 64u);
    EXPECT_EQ(request.params, ConnectionRequest::kParamDestination);
    EXPECT_EQ(request.flags, 0u);
    EXPECT_EQ(request.priority, 0x8000u);
    EXPECT_FALSE(request.exclusive);
    EXPECT_FALSE(request.disabled);
    NetworkDestination expected;
    manager_.MapDestination(data_.ProbeUrl(), expected);
    EXPECT_EQ(request.destination, expected);

    // Once it is up, a new socket connects at once without a request.
    auto late = ConnectClients(1, server.Port());
    clients.clear();
    late.clear();
}

TEST_F(DataConnectionTest, LossFailsEverySocketAndTheNextConnectRequestsAgain) {
    ScriptedServer server;
    // Four clients: the three below and the second connect of clients[0], which reaches the server
    // as a new connection.
    ServeClients(server, 4);
    auto clients = ConnectClients(3, server.Port());
    manager_.Play(kStatusConnected);
    ASSERT_TRUE(AllGreeted(clients));

    manager_.Play(kStatusDisconnected);
    EXPECT_TRUE(AllClosed(clients));
    ASSERT_TRUE(manager_.WaitForReleases(1, kWaitMs));
    EXPECT_EQ(manager_.Releases(), std::vector<bool>{true}) << "kept in the cache after a loss";
    EXPECT_FALSE(data_.IsConnected());
    EXPECT_TRUE(reporter_.Reports().empty()) << "a plain loss shows no report";

    ASSERT_TRUE(clients[0]->connection->Connect());
    // The listener still holds "hi" from the first round, which would end the wait below at once.
    // Clearing it after Connect loses nothing, as the new socket waits until the connected status
    // is played.
    clients[0]->listener.received.clear();
    manager_.Play(kStatusConnected);
    ASSERT_TRUE(PumpUntil([&] { return clients[0]->listener.received == "hi"; }));
    EXPECT_EQ(manager_.Requests(), 2);
    clients.clear();
    EXPECT_TRUE(server.Finish());
}

TEST_F(DataConnectionTest, FailureStatusFailsSocketsAndShowsTheReport) {
    // No server is started: the socket is to fail while it still waits, so nothing needs to listen
    // on port 1.
    auto clients = ConnectClients(1, 1);
    manager_.Play(0x2B);
    EXPECT_TRUE(AllClosed(clients));
    ASSERT_TRUE(reporter_.WaitFor(1));
    EXPECT_EQ(reporter_.Reports()[0].status, 0x2Bu);
    EXPECT_EQ(reporter_.Reports()[0].parameters, "-CMERROR 0x2b -report");
    ASSERT_TRUE(manager_.WaitForReleases(1, kWaitMs));
    EXPECT_EQ(manager_.Releases(), std::vector<bool>{false});
}

TEST_F(DataConnectionTest, FailedRequestFailsSocketsAndReportsStatusZero) {
    manager_.FailNextRequest(-5);
    auto clients = ConnectClients(1, 1);
    EXPECT_TRUE(AllClosed(clients));
    ASSERT_TRUE(reporter_.WaitFor(1));
    // The request's own error, -5, does not show in the report, which carries status 0 instead.
    EXPECT_EQ(reporter_.Reports()[0].parameters, "-CMERROR 0x0 -report");
    EXPECT_TRUE(manager_.Releases().empty()) << "nothing to release";
}

TEST_F(DataConnectionTest, FailedMappingFailsTheSocket) {
    manager_.FailNextMapping(-7);
    auto clients = ConnectClients(1, 1);
    EXPECT_TRUE(AllClosed(clients));
    // The mapping comes before the request, so a failed mapping leaves the count at 0.
    EXPECT_EQ(manager_.Requests(), 0);
}

TEST_F(DataConnectionTest, FailedStatusQueryFailsWaitingSocketsWithoutReport) {
    auto clients = ConnectClients(1, 1);
    manager_.FailNextQuery(-9);
    EXPECT_TRUE(AllClosed(clients));
    // The release is awaited before the last status and the reports are read. The query's error,
    // -9, is kept as the last status, yet brings no report.
    ASSERT_TRUE(manager_.WaitForReleases(1, kWaitMs));
    EXPECT_EQ(data_.LastStatus(), -9);
    EXPECT_TRUE(reporter_.Reports().empty());
}

TEST_F(DataConnectionTest, ProxyWishIsPassedOn) {
    EXPECT_EQ(data_.Establish(u"http://example.invalid/", true), DataConnection::kOk);
    ASSERT_TRUE(manager_.WaitForRequests(1, kWaitMs));
    EXPECT_EQ(manager_.LastRequest().flags, ConnectionRequest::kFlagProxyHttp);
    // The second call differs in its proxy wish, but it still returns kOk and leaves the running
    // request as it is.
    EXPECT_EQ(data_.Establish(u"http://example.invalid/", false), DataConnection::kOk);
    EXPECT_EQ(manager_.Requests(), 1) << "no second request while one runs";
}

// Status values in the order the watching thread sees them, and what the socket sees.
struct StatusCase {
    const char* name;
    std::vector<uint32_t> statuses;
    bool starts;         // the waiting socket starts
    const char* report;  // the report's parameters, or null for none
};

class StatusTest : public DataConnectionTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTest, IsClassifiedFailureFirstThenConnectedThenWaiting) {
    ScriptedServer server;
    ServeClients(server, 1);
    auto clients = ConnectClients(1, server.Port());
    for (const uint32_t status : GetParam().statuses) manager_.Play(status);
    if (GetParam().starts) {
        EXPECT_TRUE(AllGreeted(clients));
        EXPECT_TRUE(clients[0]->listener.closed.empty());
    } else {
        EXPECT_TRUE(AllClosed(clients));
        EXPECT_EQ(clients[0]->listener.connected, 0);
    }
    if (GetParam().report != nullptr) {
        ASSERT_TRUE(reporter_.WaitFor(1));
        EXPECT_EQ(reporter_.Reports()[0].parameters, GetParam().report);
    } else {
        EXPECT_TRUE(reporter_.Reports().empty());
    }
}

// 0x60 has both the bit 0x20 and the bit 0x40, which alone means waiting; the failure wins, and
// the report prints the full value. Exactly 0x20 closes the socket without a report, while 0x21
// brings one. Hex digits are expected in lower case, so 0x2B is reported as "0x2b".
INSTANTIATE_TEST_SUITE_P(
    Values, StatusTest,
    ::testing::Values(
        StatusCase{"Connected", {0x10}, true, nullptr},
        StatusCase{"WaitingThenConnected", {0x40, 0x42, 0x10}, true, nullptr},
        StatusCase{"OtherValuesChangeNothing", {0x01, 0x11, 0x80, 0x10}, true, nullptr},
        StatusCase{"Disconnected", {0x20}, false, nullptr},
        StatusCase{"Failed", {0x21}, false, "-CMERROR 0x21 -report"},
        StatusCase{"FailureBitBeforeWaitingBit", {0x60}, false, "-CMERROR 0x60 -report"},
        StatusCase{"WaitingThenFailed", {0x40, 0x2B}, false, "-CMERROR 0x2b -report"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillo::net
