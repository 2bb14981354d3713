// One HTTPS GET whose answer is judged by its headers. A subclass supplies the path, the header
// block and the handling of the answer; HttpRequest writes the request once the connection is
// up, collects the answer and hands over the final answer's headers as soon as that answer is
// complete by HTTP/1.1 framing (Content-Length, the last chunk of a chunked body, or no body
// at all), or when the server closes the connection if the answer gives no length.
//
// A request is bounded in time (an overall deadline from Start) and in size (head and body
// together); either ends it on the failure path, as does an answer that cannot be framed.
#pragma once

#include <cstdint>

#include "core/text/str.h"
#include "net/http/http_answer_framer.h"
#include "net/http/http_response_parser.h"
#include "net/http/https_transport.h"
#include "platform/main_loop.h"
#include "platform/timers.h"

namespace quillo::net {

enum class HttpFailure {
    kNoAnswer,        // refused, TLS failure, or closed before any answer byte
    kRequestTooLong,  // the request did not fit and was not sent
    kDeadline,        // no complete answer within the deadline
    kTooLong,         // the answer exceeded kAnswerLimit
    kMalformed,       // not an HTTP answer, or one whose length or chunks cannot be read
};

// A short text naming the failure, for log lines.
StrView8 HttpFailureText(HttpFailure failure);

class HttpRequest : private HttpTransportOwner {
  public:
    enum RequestState : int32_t { kIdle = 1, kConnecting = 2, kRequestSent = 3, kReceiving = 4 };

    // Head and body together; a longer answer fails the request.
    static constexpr int32_t kAnswerLimit = 64 * 1024;
    static constexpr int32_t kTextCapacity = 600;  // for the path and for the header block
    static constexpr int64_t kDefaultDeadlineMs = 30000;

    ~HttpRequest() override = default;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    int32_t State() const { return state_; }
    // Everything collected for the current request (at most kAnswerLimit bytes).
    StrView8 Answer() const { return answer_; }
    // Why the current request's connection failed, as the connection told it (net/connection.h:
    // could not connect, a connect or TLS deadline, a dropped handshake, a rejected
    // certificate); none when it did not fail or could not tell. Valid in OnFailure.
    const ConnectionFault& Fault() const { return fault_; }
    // From the next Start on; 0 or less restores the default.
    void SetDeadline(int64_t milliseconds) {
        deadline_ms_ = milliseconds > 0 ? milliseconds : kDefaultDeadlineMs;
    }

  protected:
    explicit HttpRequest(platform::MainLoop& loop = platform::DefaultLoop());

    // The endpoint is set on the transport before Start.
    HttpsTransport& Transport() { return transport_; }
    // Connects (again) and starts the deadline; the request is written when the connection is
    // up. The answer of an earlier request of this object is forgotten.
    void Start();

    virtual void BuildPath(EditStr8& path) = 0;
    // Every line ends with CR LF; the block ends with an empty line.
    virtual void BuildHeaders(EditStr8& headers) = 0;
    // Once per request, with the headers of the final answer.
    virtual void OnResponse(const HttpHeaderList& headers) = 0;
    // Once per request, when it ended without an answer to judge.
    virtual void OnFailure(HttpFailure failure) = 0;

  private:
    void OnTransportByte(uint8_t byte) override;
    void OnTransportConnected() override;
    void OnTransportEnded() override;
    void OnTransportFault(const ConnectionFault& fault) override;

    // Ends the request: no more bytes, no deadline, the connection closed.
    void Finish();
    void Fail(HttpFailure failure);
    // Hands the final answer's head (or, at a close, whatever head arrived) to OnResponse.
    void Judge();

    HeapStr8 answer_;
    HttpAnswerFramer framer_;
    int32_t state_ = kIdle;
    bool finished_ = false;
    int64_t deadline_ms_ = kDefaultDeadlineMs;
    HttpHeaderList headers_;
    ConnectionFault fault_;
    HttpsTransport transport_;
    platform::IntervalTimer deadline_;
};

}  // namespace quillo::net
