// A scripted OSCAR service for tests: an authorisation server and a main server for ICQ and AOL
// accounts, written from the wire format alone (it shares no code with the client). It checks the
// roasted ICQ password and the AOL MD5 answer, hands out a cookie, runs the families, rates and
// list sequence, relays messages between signed-in clients, and sends offline messages,
// missed-message notices and system messages.
//
// The service works on bytes: a transport (real sockets or an in-process loop) accepts a client
// with Accept, feeds what the client sends to Receive and delivers TakeOutput to the client.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::peers {

class OscarPeer {
public:
    struct Relayed {
        std::string from;
        std::string to;
        uint16_t channel;  // 1 plain, 2 rendezvous
        std::string text;  // as sent: code-page bytes (channel 1) or UTF-8 (channel 2)
    };

    class Client {
    public:
        Client(OscarPeer& peer, bool main_server);
        void Receive(std::string_view bytes);
        std::string TakeOutput();
        bool HasOutput() const { return !output_.empty(); }
        // The server has ended this connection (after a sign-off or a refused login).
        bool Closed() const { return closed_; }
        const std::string& account() const { return login_; }
        bool SignedIn() const { return signed_in_; }
        int keep_alives() const { return keep_alives_; }

    private:
        friend class OscarPeer;
        void OnFrame(uint8_t channel, const std::string& body);
        void OnSignOn(const std::string& body);
        void OnSnac(const std::string& body);
        void OnMessage(const std::string& body);
        void OnOfflineCommand(const std::string& body);
        void FinishSignOn();
        void SendLoginReply(bool ok, bool icq);
        void Send(uint8_t channel, std::string_view body);

        OscarPeer& peer_;
        bool main_server_;
        std::string input_;
        std::string output_;
        std::string login_;
        std::string key_;
        bool closed_ = false;
        bool signed_in_ = false;
        int keep_alives_ = 0;
        uint16_t sequence_ = 0;
    };

    void AddAccount(std::string login, std::string password, bool icq);
    // Written into login replies as the main server's address.
    void SetMainAddress(std::string host_port) { main_address_ = std::move(host_port); }

    // Delivered once the account is signed in (client ready) or asks for them.
    void QueueOfflineMessage(std::string to, uint32_t from_number, std::string text);
    void QueueMissedNotice(std::string to, std::string from);
    void QueueSystemMessage(std::string to, std::string text);

    // A new client connection on the authorisation (false) or main (true) server.
    std::unique_ptr<Client> Accept(bool main_server);
    // Drops a connection that went away.
    void Forget(const Client* client);

    const std::vector<Relayed>& relayed() const { return relayed_; }
    const std::vector<std::string>& failures() const { return failures_; }
    int offline_deletes() const { return offline_deletes_; }
    int acknowledgements() const { return acknowledgements_; }
    bool SignedIn(std::string_view login) const;

private:
    struct Account {
        std::string password;
        bool icq;
        std::vector<std::string> offline;  // ready-made reply bodies
        std::vector<std::string> after_sign_on;
    };

    Account* Find(std::string_view login);
    Client* Online(std::string_view login);
    std::string CookieFor(std::string_view login) const;
    void Fail(std::string text) { failures_.push_back(std::move(text)); }

    std::map<std::string, Account, std::less<>> accounts_;
    std::vector<Client*> clients_;
    std::string main_address_ = "127.0.0.1:5191";
    std::vector<Relayed> relayed_;
    std::vector<std::string> failures_;
    int offline_deletes_ = 0;
    int acknowledgements_ = 0;
};

}  // namespace quillo::peers
