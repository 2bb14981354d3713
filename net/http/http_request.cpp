#include "net/http/http_request.h"

namespace quillo::net {

HttpRequest::HttpRequest(platform::MainLoop& loop) : transport_(*this, loop) {}

void HttpRequest::Start() {
    state_ = kConnecting;
    transport_.Connect();
}

void HttpRequest::OnTransportConnected() {
    StrBuf8<kTextCapacity> path;
    StrBuf8<kTextCapacity> headers;
    BuildPath(path);
    BuildHeaders(headers);
    state_ = kRequestSent;
    if (!transport_.SendRequest(path, headers)) {
        // A cut request would be answered as another one; send none.
        transport_.Close();
        OnFailure();
    }
}

void HttpRequest::OnTransportByte(uint8_t byte) {
    state_ = kReceiving;
    answer_.AppendChar(static_cast<char>(byte));
}

void HttpRequest::OnTransportEnded() {
    if (state_ != kReceiving) {
        OnFailure();
        return;
    }
    ParseHttpResponses(answer_, headers_,
                       [this](const HttpHeaderList& headers) { OnResponse(headers); });
}

}  // namespace quillo::net
