// The short first connection of an MSN sign-in: it asks the dispatch server which notification
// server to use (VER, CVR, USR TWN I, then XFR NS) and hands over to the notification session.
// A server that runs dispatch and notification on one address answers the USR directly with the
// Passport challenge; that counts as a hand-over to the same address.
#pragma once

#include <cstdint>

#include "core/session/connection_listener.h"
#include "protocols/msn/msn_wire.h"

namespace quillo::msn {

class MsnSession;

class MsnDispatchConnection final : public ConnectionListener {
  public:
    explicit MsnDispatchConnection(MsnSession& session);

    // Connects to the configured MSN server (host and port of the session's account).
    void Connect();
    // The notification connection is up: this one is no longer needed.
    void Close();

    bool IsClosed() const { return closed_; }
    bool IsHandedOver() const { return handed_over_; }

    void OnByte(uint8_t byte) override;
    void OnClosed(int32_t reason) override;
    void OnFault(const ConnectionFault& fault) override;
    void OnConnected() override;

  private:
    void OnLine();
    // A payload command's payload is read past by its length: no line in it is a command.
    void ReadPastPayload();
    void HandOver(StrView8 host, int32_t port);

    MsnSession& session_;
    MsnWire wire_;
    bool closed_ = true;
    bool connecting_ = false;
    bool handed_over_ = false;
};

}  // namespace quillo::msn
