// Stand-ins for the network and the session manager, so that the MSN session is driven byte by
// byte from a test and everything it would send is captured.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/model/contact_array.h"
#include "core/model/message_record.h"
#include "core/model/notice_record.h"
#include "core/session/session_host.h"
#include "protocols/msn/msn_network.h"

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
        for (unsigned char c : bytes) {
            if (closed) return;
            listener.OnByte(c);
        }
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

// One event as the session manager saw it.
struct SeenEvent {
    int32_t code = 0;
    int32_t protocol = 0;
    std::string id;
    std::string name;
    std::string group;
    std::string ref;
    int32_t status = 0;
    int32_t blocked = 0;
    std::u16string status_text;
    std::string text;  // messages
    uint32_t local_id = 0;
    int32_t chat_state = 0;
};

class FakeHost final : public SessionHost {
  public:
    void Notify(Record& record) override {
        SeenEvent e;
        e.code = record.code;
        e.protocol = record.protocol;
        const ContactRecord* contact = record.As<ContactRecord>();
        if (const MessageRecord* message = record.As<MessageRecord>()) {
            contact = &message->contact;
            e.text = message->text.ToStd();
            e.local_id = message->local_id;
            e.chat_state = message->chat_state;
        }
        if (const NoticeRecord* notice = record.As<NoticeRecord>()) e.text = notice->text.ToStd();
        if (contact != nullptr) {
            e.id = contact->id.ToStd();
            e.name = contact->name.ToStd();
            e.group = contact->group.ToStd();
            e.ref = contact->ref.ToStd();
            e.status = contact->status;
            e.blocked = contact->blocked;
            e.status_text = contact->status_text.ToStd();
        }
        events.push_back(e);
    }
    void DisconnectionNoted() override { ++disconnection_notes; }
    const ContactRecord* FindContact(const ContactRecord&) const override { return nullptr; }
    const ContactArray& AppContacts() const override { return contacts; }

    std::vector<int32_t> Codes() const {
        std::vector<int32_t> out;
        for (const SeenEvent& e : events) out.push_back(e.code);
        return out;
    }

    std::vector<SeenEvent> events;
    int disconnection_notes = 0;
    ContactArray contacts;
};

}  // namespace quillo::msn::testing
