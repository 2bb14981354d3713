/*
 * Runs HTTP requests over TLS against a scripted local server and checks how each one ends.
 * TestRequest supplies the path and headers and records each response or failure it is told of,
 * while the test pumps the loop until one is there. One server helper closes after its answer; the
 * other keeps the connection open far longer than the test waits, so that the client has to end by
 * itself. Finish then tells whether the server's script also saw what it expected.
 */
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
    // Makes Start callable from the tests. A second call, even from within OnResponse, starts the
    // request anew.
    void Begin() { Start(); }

    // Sent as it stands after the request line, so it must bring its own empty line at the end. A
    // test that replaces it does so before Begin.
    std::string headers = "Host: localhost\r\n\r\n";
    std::vector<std::vector<std::pair<std::string, std::string>>> responses;
    std::vector<HttpFailure> failures;
    std::function<void()> after_response;

  private:
    void BuildPath(EditStr8& path) override { path.Assign("/login2.srf"); }
    void BuildHeaders(EditStr8& block) override { block.Assign(headers); }
    // The response is stored before after_response runs, so the callback can count it and may call
    // Begin again.
    void OnResponse(const HttpHeaderList& list) override {
        responses.emplace_back();
        for (int32_t i = 0; i < list.Count(); ++i)
            responses.back().emplace_back(list.At(i).name.ToStd(), list.At(i).value.ToStd());
        if (after_response) after_response();
    }
    void OnFailure(HttpFailure failure) override { failures.push_back(failure); }
};

// What the server must read: a GET line with the path from BuildPath, followed by the default
// headers.
const char kExpectedRequest[] = "GET /login2.srf HTTP/1.1\r\nHost: localhost\r\n\r\n";
// Far longer than any wait of the test: a client that waits for the close fails.
constexpr int kKeptOpenMs = 20 * kWaitMs;

class HttpRequestTest : public LoopTest {
  protected:
    // A TLS server that reads the request and answers with these bytes, then closes.
    void Answer(ScriptedServer& server, std::string answer) {
        // The handler runs after this call has returned, so it takes the answer over instead of
        // referring to it.
        server.Serve([answer = std::move(answer)](PeerConnection& c) {
            if (!c.Expect(kExpectedRequest) || !c.Send(answer)) return false;
            c.Close();
            return true;
        });
    }
    // Answers and keeps the connection open until the client closes it.
    void AnswerAndKeepOpen(ScriptedServer& server, std::string answer) {
        server.Serve([answer = std::move(answer)](PeerConnection& c) {
            if (!c.Expect(kExpectedRequest)) return false;
            // A client that stops reading at its limit may close before all of it is out.
            if (!c.Send(answer)) return true;
            return c.WaitForClose(kKeptOpenMs) || c.Fail("the client kept the connection");
        });
    }
    bool Ended(const TestRequest& request, size_t responses = 1) {
        // A failure also ends the wait, so true does not mean success; callers check failures and
        // responses afterwards. False means that neither came in time.
        return PumpUntil(
            [&] { return !request.failures.empty() || request.responses.size() >= responses; });
    }
    static const peers::TlsIdentity& Trusted() {
        return TestCertificateAuthority::Shared().Trusted();
    }
};

using Headers = std::vector<std::pair<std::string, std::string>>;

TEST_F(HttpRequestTest, WritesTheRequestAndHandsOverTheResponse) {
    ScriptedServer server(Trusted());
    Answer(server, "HTTP/1.1 302 Found\r\nLocation: https://x/y\r\n\r\n");
    TestRequest request(loop_, server.Port());
    EXPECT_EQ(request.State(), HttpRequest::kIdle);
    request.Begin();
    EXPECT_EQ(request.State(), HttpRequest::kConnecting);
    ASSERT_TRUE(Ended(request));
    ASSERT_EQ(request.responses.size(), 1u);
    EXPECT_EQ(request.responses[0], (Headers{{"Location", "https://x/y"}}));
    EXPECT_TRUE(request.failures.empty());
    // The state stays at kReceiving after the response; it does not go back to kIdle.
    EXPECT_EQ(request.State(), HttpRequest::kReceiving);
    EXPECT_TRUE(server.Finish());
}

struct FramedCase {
    const char* name;
    std::string answer;
    Headers headers;  // of the final answer
};

class FramedAnswerTest : public HttpRequestTest,
                         public ::testing::WithParamInterface<FramedCase> {};

// The server keeps the connection open after each of these answers: the request must end by
// the answer's own framing and close the connection itself.
TEST_P(FramedAnswerTest, EndsAtTheEndOfTheAnswerWhileTheServerKeepsTheConnection) {
    ScriptedServer server(Trusted());
    AnswerAndKeepOpen(server, GetParam().answer);
    TestRequest request(loop_, server.Port());
    request.Begin();
    ASSERT_TRUE(Ended(request));
    EXPECT_TRUE(request.failures.empty());
    ASSERT_EQ(request.responses.size(), 1u);
    EXPECT_EQ(request.responses[0], GetParam().headers);
    // The request object is still alive here, so the close that the server waited for comes from
    // the request itself and not from its destructor.
    EXPECT_TRUE(server.Finish());
}

// Chunked holds chunks of 5 and hex A, that is 10, bytes; its trailer is not among the expected
// headers. In ChunkedOverridesLength the 1000 bytes never come, so a request that went by the
// length would not end in time, yet both headers are handed over. A length header in lower case is
// obeyed and keeps its spelling. After an interim answer only the final one is handed over, as a
// single response.
INSTANTIATE_TEST_SUITE_P(
    Framings, FramedAnswerTest,
    ::testing::Values(
        FramedCase{"ContentLength",
                   "HTTP/1.1 200 OK\r\nA: 1\r\nContent-Length: 11\r\n\r\nhello world",
                   {{"A", "1"}, {"Content-Length", "11"}}},
        FramedCase{"ContentLengthZero",
                   "HTTP/1.1 302 Found\r\nLocation: x\r\ncontent-length: 0\r\n\r\n",
                   {{"Location", "x"}, {"content-length", "0"}}},
        FramedCase{"Chunked",
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nA: 2\r\n\r\n"
                   "5;ext=1\r\nhello\r\nA\r\n0123456789\r\n0\r\nTrailer: t\r\n\r\n",
                   {{"Transfer-Encoding", "chunked"}, {"A", "2"}}},
        FramedCase{"ChunkedOverridesLength",
                   "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nTransfer-Encoding: chunked\r\n\r\n"
                   "0\r\n\r\n",
                   {{"Content-Length", "1000"}, {"Transfer-Encoding", "chunked"}}},
        FramedCase{"NoContent", "HTTP/1.1 204 No Content\r\nB: 3\r\n\r\n", {{"B", "3"}}},
        FramedCase{"InterimAnswerFirst",
                   "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nC: 4\r\nContent-Length: "
                   "2\r\n\r\nok",
                   {{"C", "4"}, {"Content-Length", "2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpRequestTest, AnswerWithoutLengthEndsAtTheClose) {
    ScriptedServer server(Trusted());
    Answer(server, "HTTP/1.1 200 OK\r\nA: 1\r\n\r\nbody until the close");
    TestRequest request(loop_, server.Port());
    request.Begin();
    ASSERT_TRUE(Ended(request));
    EXPECT_TRUE(request.failures.empty());
    ASSERT_EQ(request.responses.size(), 1u);
    EXPECT_EQ(request.responses[0], (Headers{{"A", "1"}}));
    // Answer gives the raw text: status line, headers and body together, up to the close.
    EXPECT_EQ(request.Answer().ToStd(), "HTTP/1.1 200 OK\r\nA: 1\r\n\r\nbody until the close");
    EXPECT_TRUE(server.Finish());
}

struct BrokenCase {
    const char* name;
    std::string answer;
    HttpFailure failure;
};

class BrokenAnswerTest : public HttpRequestTest,
                         public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenAnswerTest, FailsAtOnceWhileTheServerKeepsTheConnection) {
    ScriptedServer server(Trusted());
    AnswerAndKeepOpen(server, GetParam().answer);
    TestRequest request(loop_, server.Port());
    request.Begin();
    ASSERT_TRUE(Ended(request));
    EXPECT_TRUE(request.responses.empty());
    EXPECT_EQ(request.failures, std::vector<HttpFailure>{GetParam().failure});
    EXPECT_TRUE(server.Finish());
}

// In ChunkWithoutItsLineEnd the chunk has 2 bytes, "ab", so "c" stands where the line end is due.
// HeadersPastTheLimit sends the 17 bytes of the status line plus kAnswerLimit more, so the limit
// is passed before the head ends. BodyPastTheLimit has a well-formed length; its size alone makes
// it fail, as kTooLong and not as kMalformed.
INSTANTIATE_TEST_SUITE_P(
    Answers, BrokenAnswerTest,
    ::testing::Values(
        BrokenCase{"NotHttp", "SMTP ready\r\n", HttpFailure::kMalformed},
        BrokenCase{"LengthNotANumber", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n",
                   HttpFailure::kMalformed},
        BrokenCase{"TwoDifferentLengths",
                   "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
                   HttpFailure::kMalformed},
        BrokenCase{"ChunkSizeNotHex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
                   HttpFailure::kMalformed},
        BrokenCase{"ChunkWithoutItsLineEnd",
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n",
                   HttpFailure::kMalformed},
        // An endless header stream stops at the limit.
        BrokenCase{"HeadersPastTheLimit",
                   "HTTP/1.1 200 OK\r\n" + std::string(HttpRequest::kAnswerLimit, 'h'),
                   HttpFailure::kTooLong},
        BrokenCase{"BodyPastTheLimit",
                   "HTTP/1.1 200 OK\r\nContent-Length: 70000\r\n\r\n" + std::string(70000, 'b'),
                   HttpFailure::kTooLong}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpRequestTest, AnswerLeftUnfinishedFailsAtTheDeadline) {
    ScriptedServer server(Trusted());
    // Only 2 of the 10 promised bytes come and the server does not close, so neither the framing
    // nor a close can end the request.
    AnswerAndKeepOpen(server, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab");
    TestRequest request(loop_, server.Port());
    request.SetDeadline(300);
    request.Begin();
    ASSERT_TRUE(Ended(request));
    EXPECT_TRUE(request.responses.empty());
    EXPECT_EQ(request.failures, std::vector<HttpFailure>{HttpFailure::kDeadline});
    EXPECT_TRUE(server.Finish());
}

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
    // A close after the head of an answer without a length is a normal end; a close before the
    // first byte is not, and gives kNoAnswer.
    EXPECT_EQ(request.failures, std::vector<HttpFailure>{HttpFailure::kNoAnswer});
    EXPECT_TRUE(request.responses.empty());
    EXPECT_TRUE(server.Finish());
}

TEST_F(HttpRequestTest, UntrustedServerTakesTheFailurePath) {
    ScriptedServer server(TestCertificateAuthority::Shared().SelfSigned());
    // The script succeeds when Accept yields no connection: the client rejects the self-signed
    // certificate, so the TLS handshake does not complete. The request reports this as kNoAnswer,
    // the same as a close without any bytes.
    server.Run([](ScriptedServer& s) { return s.Accept() == nullptr; });
    TestRequest request(loop_, server.Port());
    request.Begin();
    ASSERT_TRUE(Ended(request));
    EXPECT_EQ(request.failures, std::vector<HttpFailure>{HttpFailure::kNoAnswer});
    EXPECT_TRUE(server.Finish());
}

TEST_F(HttpRequestTest, RequestThatDoesNotFitIsNotSent) {
    ScriptedServer server(Trusted());
    server.Serve([](PeerConnection& c) {
        std::string received;
        // The client is expected to connect all the same, and then to close without having sent a
        // byte. Anything received goes into the failure text.
        return c.WaitForClose(peers::kPeerTimeoutMs, &received) &&
               (received.empty() || c.Fail("received " + received));
    });
    TestRequest request(loop_, server.Port());
    // 600 bytes of headers leave no room for the request line.
    request.headers = "X-Long: " + std::string(588, 'h') + "\r\n\r\n";
    request.Begin();
    ASSERT_TRUE(Ended(request));
    EXPECT_EQ(request.failures, std::vector<HttpFailure>{HttpFailure::kRequestTooLong});
    EXPECT_TRUE(server.Finish());
}

TEST_F(HttpRequestTest, RepeatedRequestJudgesOnlyItsOwnAnswer) {
    // Both strings are declared before the server because its script refers to them and must not
    // outlive them.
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
        // The list already holds the response just given, so its size is 1 the first time, which
        // starts the second request, and 2 the next time, which ends the chain.
        if (request.responses.size() == 1) request.Begin();
    };
    request.Begin();
    ASSERT_TRUE(Ended(request, 2));
    // Only the second answer is left. Bytes of the first, had they stayed, would have been judged
    // again as the start of the second.
    EXPECT_EQ(request.Answer().ToStd(), second);
    ASSERT_EQ(request.responses.size(), 2u);
    EXPECT_EQ(request.responses[0], (Headers{{"Location", "again"}}));
    EXPECT_EQ(request.responses[1], (Headers{{"A", "1"}}));
    EXPECT_TRUE(server.Finish());
}

}  // namespace
}  // namespace quillo::net
