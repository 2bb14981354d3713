// One HTTPS GET whose answer is judged by its headers. A subclass supplies the path, the header
// block and the handling of each response; HttpRequest writes the request once the connection is
// up, collects the answer, and when the server closes the connection parses every response in it.
//
// The answer buffer is kept across requests of the same object: a request repeated after a
// redirect appends its answer, and the next parse meets the earlier responses again first.
#pragma once

#include <cstdint>

#include "core/text/str.h"
#include "net/http/http_response_parser.h"
#include "net/http/https_transport.h"
#include "platform/main_loop.h"

namespace quillo::net {

class HttpRequest : private HttpTransportOwner {
  public:
    enum RequestState : int32_t { kIdle = 1, kConnecting = 2, kRequestSent = 3, kReceiving = 4 };

    static constexpr int32_t kAnswerCapacity = 2500;
    static constexpr int32_t kTextCapacity = 600;  // for the path and for the header block

    ~HttpRequest() override = default;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    int32_t State() const { return state_; }
    // Everything collected so far (at most kAnswerCapacity bytes; later bytes are dropped).
    StrView8 Answer() const { return answer_; }

  protected:
    explicit HttpRequest(platform::MainLoop& loop = platform::DefaultLoop());

    // The endpoint is set on the transport before Start.
    HttpsTransport& Transport() { return transport_; }
    // Connects (again); the request is written when the connection is up.
    void Start();

    virtual void BuildPath(EditStr8& path) = 0;
    // Every line ends with CR LF; the block ends with an empty line.
    virtual void BuildHeaders(EditStr8& headers) = 0;
    // Once for each response found, in order.
    virtual void OnResponse(const HttpHeaderList& headers) = 0;
    // The connection ended before any answer byte arrived (refused, TLS failure, closed), or the
    // request did not fit.
    virtual void OnFailure() = 0;

  private:
    void OnTransportByte(uint8_t byte) override;
    void OnTransportConnected() override;
    void OnTransportEnded() override;

    StrBuf8<kAnswerCapacity> answer_;
    int32_t state_ = kIdle;
    HttpHeaderList headers_;
    HttpsTransport transport_;
};

}  // namespace quillo::net
