// What the MSN session needs from the network: command connections and Passport sign-ins.
// The programs use the real ones (msn_net_network.h); tests put scripted ones in their place.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "core/session/connection_listener.h"
#include "core/session/event_codes.h"
#include "core/text/str.h"

namespace quillo::msn {

// One MSN command connection (bytes arrive one by one at its listener).
class MsnLink {
  public:
    virtual ~MsnLink() = default;
    // Starts connecting; OnConnected or OnClosed follows at the listener.
    virtual void Open(StrView8 host, int32_t port) = 0;
    // The count written; 0 when nothing could be sent.
    virtual int32_t Send(StrView8 bytes) = 0;
    // The goodbye: sent, then waits (at most until the deadline) for it to leave.
    virtual int32_t SendLast(StrView8 bytes, std::chrono::steady_clock::time_point deadline) {
        (void)deadline;
        return Send(bytes);
    }
    // Ends the connection without telling the listener.
    virtual void Close() = 0;
    // The login exchange (up to the whole contact list) is over: reads need no quick ACK.
    virtual void EndLoginExchange() {}
};

// The outcome of a Passport sign-in, reported to the notification session.
class PassportListener {
  public:
    virtual ~PassportListener() = default;
    virtual void OnPassportTicket(StrView8 ticket) = 0;
    // Refused, or an answer without a usable ticket: the login failed.
    virtual void OnPassportRefused() = 0;
    // No usable answer (none at all, none in time, one without a status): worth trying again
    // later. cause: a few words for the log. fault: why the login server's connection failed
    // or ran out of time, naming that server (a rejected certificate, a refused connection, a
    // deadline); none when the server answered, or the connection could not tell.
    virtual void OnPassportLost(StrView8 cause, const ConnectionFault& fault) = 0;
    // The login service's redirects ran past the bound (ImEvent::RedirectLimit) or named an address
    // that cannot be used (ImEvent::RedirectUnusable): the sign-in ends with that event.
    virtual void OnPassportRedirectFailed(ImEvent event) = 0;
};

class PassportSignIn {
  public:
    virtual ~PassportSignIn() = default;
    // Asks the login server for a ticket for this challenge; every call starts a new request.
    virtual void Start(StrView8 challenge) = 0;
};

class MsnNetwork {
  public:
    virtual ~MsnNetwork() = default;
    virtual std::unique_ptr<MsnLink> NewLink(ConnectionListener& listener) = 0;
    virtual std::unique_ptr<PassportSignIn> NewPassport(PassportListener& listener, StrView8 login,
                                                        StrView8 password) = 0;
};

}  // namespace quillo::msn
