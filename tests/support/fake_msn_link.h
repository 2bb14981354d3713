// The MSN session's network played by a test: command connections that capture everything sent
// and hand the server's bytes to the session, and Passport sign-ins that only note their
// challenges.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/session/connection_listener.h"
#include "protocols/msn/msn_network.h"
#include "tests/support/byte_feed.h"

namespace quillo::msn::testing {

// One connection as the test sees it; it stays readable after its owner let go of it (the
// network keeps it), and then reports nothing more.
class FakeLink {
  public:
    explicit FakeLink(ConnectionListener& listener) : listener(listener) {}

    void Open(StrView8 h, int32_t p) {
        host = h.ToStd();
        port = p;
        opened = true;
    }
    int32_t Send(StrView8 bytes) {
        if (closed) return 0;
        sent += bytes.ToStd();
        *transcript += bytes.ToStd();
        return bytes.Length();
    }
    void Close() { closed = true; }

    // What the server would do; a link closed by its owner reports nothing more.
    void Connected() {
        if (!closed) listener.OnConnected();
    }
    void Receive(const std::string& bytes) {
        ::quillo::testing::FeedBytes(listener, bytes, closed);
    }
    void PeerClosed() {
        if (!closed) listener.OnClosed(2);
    }
    // Everything sent since the last call.
    std::string TakeSent() {
        std::string out;
        out.swap(sent);
        return out;
    }

    ConnectionListener& listener;
    bool destroyed = false;  // the session deleted its side
    std::string host;
    int32_t port = 0;
    bool opened = false;
    bool closed = false;
    std::string sent;
    // Everything ever sent; outlives the link (which goes with its session).
    std::shared_ptr<std::string> transcript = std::make_shared<std::string>();
};

// The session's side of a FakeLink.
class FakeLinkHandle final : public MsnLink {
  public:
    explicit FakeLinkHandle(FakeLink& link) : link_(link) {}
    ~FakeLinkHandle() override {
        link_.destroyed = true;
        link_.closed = true;
    }
    void Open(StrView8 host, int32_t port) override { link_.Open(host, port); }
    int32_t Send(StrView8 bytes) override { return link_.Send(bytes); }
    void Close() override { link_.Close(); }

  private:
    FakeLink& link_;
};

class FakePassport final : public PassportSignIn {
  public:
    FakePassport(PassportListener& listener, std::string login, std::string password)
        : listener(listener), login(std::move(login)), password(std::move(password)) {}
    void Start(StrView8 challenge) override { challenges.push_back(challenge.ToStd()); }

    PassportListener& listener;
    std::string login;
    std::string password;
    std::vector<std::string> challenges;
};

class FakeNetwork final : public MsnNetwork {
  public:
    std::unique_ptr<MsnLink> NewLink(ConnectionListener& listener) override {
        owned_.push_back(std::make_unique<FakeLink>(listener));
        links.push_back(owned_.back().get());
        return std::make_unique<FakeLinkHandle>(*owned_.back());
    }
    std::unique_ptr<PassportSignIn> NewPassport(PassportListener& listener, StrView8 login,
                                                StrView8 password) override {
        auto p = std::make_unique<FakePassport>(listener, login.ToStd(), password.ToStd());
        passport = p.get();
        return p;
    }

    // Links in the order they were made; they live as long as the session.
    std::vector<FakeLink*> links;
    FakePassport* passport = nullptr;

  private:
    std::vector<std::unique_ptr<FakeLink>> owned_;
};

}  // namespace quillo::msn::testing
