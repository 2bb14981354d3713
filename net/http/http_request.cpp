/*
 * Runs one HTTP request over the transport's events: Start connects, the connected event writes
 * the request, and each received byte is collected and framed until the answer is complete. An
 * answer goes through Judge to OnResponse, anything else through Fail to OnFailure. Both paths
 * call Finish first, and its finished_ flag makes the handlers ignore later events until the next
 * Start.
 */
#include "net/http/http_request.h"

namespace quillo::net {

StrView8 HttpFailureText(HttpFailure failure) {
    switch (failure) {
        case HttpFailure::kNoAnswer:
            return "no answer";
        case HttpFailure::kRequestTooLong:
            return "request too long";
        case HttpFailure::kDeadline:
            return "no complete answer in time";
        case HttpFailure::kTooLong:
            return "answer too long";
        case HttpFailure::kMalformed:
            return "answer not readable as HTTP";
    }
    return "";
}

HttpRequest::HttpRequest(platform::MainLoop& loop)
    : answer_(HeapStr8::New(kAnswerLimit)),
      transport_(*this, loop),
      deadline_(loop.timers(), [this] {
          if (!finished_) Fail(HttpFailure::kDeadline);
      }) {}

void HttpRequest::Start() {
    state_ = kConnecting;
    finished_ = false;
    fault_ = ConnectionFault();
    answer_.Zero();
    framer_ = HttpAnswerFramer();
    // Armed before connecting, so the deadline covers the connection attempt as well as the
    // answer.
    deadline_.Arm(deadline_ms_);
    transport_.Connect();
}

void HttpRequest::Finish() {
    finished_ = true;
    deadline_.Disarm();
    transport_.Close();
}

void HttpRequest::Fail(HttpFailure failure) {
    // Finishing first lets OnFailure call Start again: nothing here touches the new request
    // afterwards.
    Finish();
    OnFailure(failure);
}

void HttpRequest::OnTransportConnected() {
    if (finished_) return;
    StrBuf8<kTextCapacity> path;
    StrBuf8<kTextCapacity> headers;
    BuildPath(path);
    BuildHeaders(headers);
    state_ = kRequestSent;
    // A cut request would be answered as another one; send none.
    if (!transport_.SendRequest(path, headers)) Fail(HttpFailure::kRequestTooLong);
}

void HttpRequest::OnTransportByte(uint8_t byte) {
    if (finished_) return;
    state_ = kReceiving;
    if (!answer_.AppendChar(static_cast<char>(byte))) return Fail(HttpFailure::kTooLong);
    // kUntilClose waits like kMore; OnTransportEnded then judges the answer.
    switch (framer_.Advance(answer_)) {
        case HttpAnswerFramer::Progress::kComplete:
            Finish();
            Judge();
            break;
        case HttpAnswerFramer::Progress::kBroken:
            Fail(HttpFailure::kMalformed);
            break;
        case HttpAnswerFramer::Progress::kMore:
        case HttpAnswerFramer::Progress::kUntilClose:
            break;
    }
}

void HttpRequest::OnTransportFault(const ConnectionFault& fault) {
    if (!finished_) fault_ = fault;
}

void HttpRequest::OnTransportEnded() {
    if (finished_) return;
    // Only a received byte sets kReceiving. After one, even a cut answer is judged: with 40 of 100
    // body bytes in, the head is still parsed.
    if (state_ != kReceiving) return Fail(HttpFailure::kNoAnswer);
    Finish();
    Judge();
}

void HttpRequest::Judge() {
    // The head of the final answer; at a close before its end, whatever of it arrived.
    const StrView8 head = framer_.HeadLength() > 0
                              ? answer_.Mid(framer_.HeadStart(), framer_.HeadLength())
                              : StrView8(answer_).From(framer_.HeadStart());
    bool judged = false;
    ParseHttpResponses(head, headers_, [this, &judged](const HttpHeaderList& headers) {
        // Only the first response parsed from the head counts, which keeps OnResponse to one call;
        // if there is none, the answer is malformed.
        if (judged) return;
        judged = true;
        OnResponse(headers);
    });
    if (!judged) OnFailure(HttpFailure::kMalformed);
}

}  // namespace quillo::net
