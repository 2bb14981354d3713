// Connects sessions to the scripted OSCAR service inside the test process: each connection a
// session makes becomes a client of the service, and bytes travel both ways through the main
// loop, so the session sees them arrive as it would from a socket.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/main_loop.h"
#include "protocols/oscar/oscar_link.h"
#include "tests/peers/oscar_peer.h"

namespace quillo::oscar::test {

// Holds plain pointers to links that the sessions own. Each link removes itself from the map in
// its destructor, so this object must outlive the sessions it serves.
class PeerLoopback : public platform::LoopTarget {
public:
    PeerLoopback(peers::OscarPeer& peer, platform::MainLoop& loop, int32_t main_port)
        : peer_(peer), loop_(loop), main_port_(main_port) {}
    // A posted message still in the loop would otherwise be delivered to a destroyed target.
    ~PeerLoopback() override { loop_.CancelFor(this); }

    OscarLinkFactory Factory() {
        // The host is ignored: the port alone decides whether the service treats the connection as
        // one to its main server.
        return [this](ConnectionListener& listener, StrView8, int32_t port) -> std::unique_ptr<OscarLink> {
            return std::make_unique<Link>(*this, listener, port == main_port_);
        };
    }

    void OnLoopMessage(const platform::LoopMessage&) override {
        // Cleared before pumping, so that a Send made from within a callback can post the next
        // message.
        scheduled_ = false;
        std::vector<int> ids;
        // Pumping runs session code that may create or destroy links, so the ids are copied first
        // and each is looked up again before use.
        for (const auto& entry : links_) ids.push_back(entry.first);
        for (int id : ids) {
            auto it = links_.find(id);
            if (it != links_.end()) it->second->Pump();
        }
        for (const auto& entry : links_)
            if (entry.second->Pending()) Schedule();
    }

private:
    class Link final : public OscarLink {
    public:
        Link(PeerLoopback& owner, ConnectionListener& listener, bool main_server)
            : owner_(owner), listener_(listener), main_server_(main_server), id_(owner.next_id_++) {
            owner_.links_[id_] = this;
        }
        ~Link() override {
            Drop();
            owner_.links_.erase(id_);
        }
        bool Connect() override {
            client_ = owner_.peer_.Accept(main_server_);
            connecting_ = true;
            // Success is reported at once, but OnConnected comes only from a later Pump, as with
            // an asynchronous socket.
            owner_.Schedule();
            return true;
        }
        void Disconnect() override { Drop(); }
        int32_t Send(StrView8 bytes) override {
            if (!connected_ || !client_) return 0;
            client_->Receive(bytes.Sv());
            owner_.Schedule();
            return bytes.Length();
        }
        bool IsConnected() const override { return connected_; }

        bool Pending() const { return client_ && (connecting_ || client_->HasOutput() || client_->Closed()); }

        // Delivers what the service has for this client; stops as soon as the session lets go.
        void Pump() {
            if (!client_) return;
            if (connecting_) {
                connecting_ = false;
                connected_ = true;
                listener_.OnConnected();
            }
            const std::string bytes = client_ ? client_->TakeOutput() : std::string();
            // Taken as locals because OnByte may destroy this link. The map is then asked before
            // any member is read, and the order of the two tests below matters for that.
            const int id = id_;
            PeerLoopback& owner = owner_;
            for (char c : bytes) {
                if (!owner.links_.count(id) || !connected_) return;
                listener_.OnByte(static_cast<uint8_t>(c));
            }
            if (owner.links_.count(id) && client_ && client_->Closed() && !client_->HasOutput()) {
                // State is dropped before the listener hears of it, so IsConnected is already
                // false inside OnClosed. That call comes last, since the link may not survive it.
                Drop();
                listener_.OnClosed(kClosedByPeer);
            }
        }

    private:
        void Drop() {
            connected_ = false;
            connecting_ = false;
            // The peer is told while the pointer is still valid; reset destroys the client.
            if (client_) owner_.peer_.Forget(client_.get());
            client_.reset();
        }

        PeerLoopback& owner_;
        ConnectionListener& listener_;
        bool main_server_;
        int id_;
        std::unique_ptr<peers::OscarPeer::Client> client_;
        bool connecting_ = false;
        bool connected_ = false;
    };

    void Schedule() {
        // At most one message is outstanding, however many links ask for one.
        if (scheduled_) return;
        scheduled_ = true;
        loop_.Post(this, 1);
    }

    peers::OscarPeer& peer_;
    platform::MainLoop& loop_;
    int32_t main_port_;
    std::map<int, Link*> links_;
    int next_id_ = 0;
    bool scheduled_ = false;
};

}  // namespace quillo::oscar::test
