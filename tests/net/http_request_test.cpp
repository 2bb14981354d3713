#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "net/http/http_request.h"
#include "tests/net/loop_fixture.h"
#include "tests/peers/scripted_server.h"
#include "tests/peers/test_certificate_authority.h"

namespace quillo::net {
namespace {

using peers::PeerConnection;
using peers::ScriptedServer;
using peers::TestCertificateAuthority;

// A request to localhost:port for "/login2.srf" that records what it is told.
class TestRequest final : public HttpRequest {
  public:
    TestRequest(platform::MainLoop& loop, uint16_t port) : HttpRequest(loop) {
        Transport().SetHost(u"localhost");
        Transport().SetPort(port);
    }
    void Begin() { Start(); }

    std::string headers = "Host: localhost\r\n\r\n";
    std::vector<std::vector<std::pair<std::string, std::string>>> responses;
    int failures = 0;
    std::function<void()> after_response;

  private:
    void BuildPath(EditStr8& path) override { path.Assign("/login2.srf"); }
    void BuildHeaders(EditStr8& block) override { block.Assign(headers); }
    void OnResponse(const HttpHeaderList& list) override {
        responses.emplace_back();
        for (int32_t i = 0; i < list.Count(); ++i)
            responses.back().emplace_back(list.At(i).name.ToStd(), list.At(i).value.ToStd());
        if (after_response) after_response();
    }
    void OnFailure() override { ++failures; }
};

const char kExpectedRequest[] = "GET /login2.srf HTTP/1.1\r\nHost: localhost\r\n\r\n";

class HttpRequestTest : public LoopTest {
  protected:
    // A TLS server that reads the request and answers with these bytes, then closes.
    void Answer(ScriptedServer& server, std::string answer) {
        server.Serve([answer = std::move(answer)](PeerConnection& c) {
            if (!c.Expect(kExpectedRequest) || !c.Send(answer)) return false;
            c.Close();
            return true;
        });
    }
    bool Ended(const TestRequest& request, size_t responses = 1) {
        return PumpUntil(
            [&] { return request.failures > 0 || request.responses.size() >= responses; });
    }
    static const peers::TlsIdentity& Trusted() {
        return TestCertificateAuthority::Shared().Trusted();
    }
};

TEST_F(HttpRequestTest, WritesTheRequestAndHandsOverTheResponse) {
    ScriptedServer server(Trusted());
    Answer(server, "HTTP/1.1 302 Found\r\nLocation: https://x/y\r\n\r\n");
    TestRequest request(loop_, server.Port());
    EXPECT_EQ(request.State(), HttpRequest::kIdle);
    request.Begin();
    EXPECT_EQ(request.State(), HttpRequest::kConnecting);
    ASSERT_TRUE(Ended(request));
    ASSERT_EQ(request.responses.size(), 1u);
    EXPECT_EQ(request.responses[0],
              (std::vector<std::pair<std::string, std::string>>{{"Location", "https://x/y"}}));
    EXPECT_EQ(request.failures, 0);
    EXPECT_EQ(request.State(), HttpRequest::kReceiving);
    EXPECT_TRUE(server.Finish());
}

class AnswerLengthTest : public HttpRequestTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(AnswerLengthTest, KeepsAtMost2500Bytes) {
    const std::string head = "HTTP/1.1 200 OK\r\nA: 1\r\n\r\n";
    const std::string answer = head + std::string(GetParam() - head.size(), 'b');
    ScriptedServer server(Trusted());
    Answer(server, answer);
    TestRequest request(loop_, server.Port());
    request.Begin();
    ASSERT_TRUE(Ended(request));
    EXPECT_EQ(request.Answer().ToStd(), answer.substr(0, 2500));
    EXPECT_EQ(request.responses.size(), 1u);
    EXPECT_TRUE(server.Finish());
}

INSTANTIATE_TEST_SUITE_P(Lengths, AnswerLengthTest, ::testing::Values(2499, 2500, 2501, 4000));

TEST_F(HttpRequestTest, CloseWithNothingReceivedTakesTheFailurePath) {
    ScriptedServer server(Trusted());
    server.Serve([](PeerConnection& c) {
        if (!c.Expect(kExpectedRequest)) return false;
        c.Close();
        return true;
    });
    TestRequest request(loop_, server.Port());
    request.Begin();
    ASSERT_TRUE(Ended(request));
    EXPECT_EQ(request.failures, 1);
    EXPECT_TRUE(request.responses.empty());
    EXPECT_TRUE(server.Finish());
}

TEST_F(HttpRequestTest, UntrustedServerTakesTheFailurePath) {
    ScriptedServer server(TestCertificateAuthority::Shared().SelfSigned());
    server.Run([](ScriptedServer& s) { return s.Accept() == nullptr; });
    TestRequest request(loop_, server.Port());
    request.Begin();
    ASSERT_TRUE(Ended(request));
    EXPECT_EQ(request.failures, 1);
    EXPECT_TRUE(server.Finish());
}

TEST_F(HttpRequestTest, RequestThatDoesNotFitIsNotSent) {
    ScriptedServer server(Trusted());
    server.Serve([](PeerConnection& c) {
        std::string received;
        return c.WaitForClose(peers::kPeerTimeoutMs, &received) &&
               (received.empty() || c.Fail("received " + received));
    });
    TestRequest request(loop_, server.Port());
    // 600 bytes of headers leave no room for the request line.
    request.headers = "X-Long: " + std::string(588, 'h') + "\r\n\r\n";
    request.Begin();
    ASSERT_TRUE(Ended(request));
    EXPECT_EQ(request.failures, 1);
    EXPECT_TRUE(server.Finish());
}

TEST_F(HttpRequestTest, RepeatedRequestAppendsToTheKeptAnswer) {
    const std::string first = "HTTP/1.1 302 Found\r\nLocation: again\r\n\r\n";
    const std::string second = "HTTP/1.1 200 OK\r\nA: 1\r\n\r\n";
    ScriptedServer server(Trusted());
    server.Run([&](ScriptedServer& s) {
        for (const std::string* answer : {&first, &second}) {
            auto c = s.Accept();
            if (!c) return s.Fail(s.LastAcceptError());
            if (!c->Expect(kExpectedRequest) || !c->Send(*answer)) return s.Fail(c->Failure());
            c->Close();
        }
        return true;
    });
    TestRequest request(loop_, server.Port());
    request.after_response = [&] {
        if (request.responses.size() == 1) request.Begin();
    };
    request.Begin();
    ASSERT_TRUE(Ended(request, 3));
    EXPECT_EQ(request.Answer().ToStd(), first + second);
    ASSERT_EQ(request.responses.size(), 3u) << "the second parse meets the first answer again";
    EXPECT_EQ(request.responses[0], request.responses[1]);
    EXPECT_EQ(request.responses[2], (std::vector<std::pair<std::string, std::string>>{{"A", "1"}}));
    EXPECT_TRUE(server.Finish());
}

}  // namespace
}  // namespace quillo::net
