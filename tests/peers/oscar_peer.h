// A scripted OSCAR service for tests: an authorisation server and a main server for ICQ and AOL
// accounts, written from the wire format alone (it shares no code with the client). It checks the
// roasted ICQ password and the AOL MD5 answer, hands out a cookie, runs the families, rates and
// list sequence, keeps every account's server-side list (groups, aliases, contacts waiting for
// authorisation) and applies the client's changes with result codes, relays messages between
// signed-in clients, stores offline messages, sends missed-message notices and system messages,
// tells each client the arrivals, changes and departures of the contacts it lists, and answers
// requests for away texts.
//
// The service works on bytes: a transport (real sockets, see OscarPeerServer) accepts a client
// with Accept, feeds what the client sends to Receive and delivers TakeOutput to the client.
// Whatever it finds wrong in the client's bytes is collected in failures(); a SNAC that does not
// match its layout (oscar_peer_strict.h) also ends the connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/peers/oscar_peer_list.h"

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
        // Empty while the output is held back (the sign-on delay).
        std::string TakeOutput();
        bool HasOutput() const { return !output_.empty(); }
        // When held-back output is due; none when nothing is held.
        std::optional<std::chrono::steady_clock::time_point> HeldUntil() const {
            return held_until_;
        }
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
        void OnClientCheck(const std::string& body);
        void OnMessage(const std::string& body);
        void OnTyping(const std::string& body);
        void OnOfflineCommand(const std::string& body);
        void OnListChange(uint16_t subtype, const std::string& body);
        void OnAuthorisationRequest(const std::string& body);
        void OnAuthorisationAnswer(const std::string& body);
        void OnStatus(const std::string& body);
        void OnLocation(const std::string& body);
        void OnUserInfoRequest(const std::string& body);
        void OnClientSideAdd(const std::string& body);
        void FinishSignOn();
        void SendLoginReply(bool ok, bool icq);
        void Send(uint8_t channel, std::string_view body);
        bool Invisible() const;

        OscarPeer& peer_;
        bool main_server_;
        std::string input_;
        std::string output_;
        std::string login_;  // normalised
        std::string key_;
        bool closed_ = false;
        bool signed_in_ = false;
        bool offline_deleted_ = false;
        bool edit_open_ = false;  // between an edit start (0x13, 0x11) and its end
        int keep_alives_ = 0;
        std::optional<std::chrono::steady_clock::time_point> held_until_;
        uint16_t sequence_ = 0;
        uint16_t next_received_sequence_ = 0;
        // What the client announced of itself.
        uint32_t status_ = 0;       // ICQ: flags << 16 | status value
        std::string capabilities_;  // 16 bytes each
        std::string dc_block_;      // TLV 0x000C of the full status
        std::string away_type_;
        std::string away_text_;
        std::set<std::string> client_side_;  // ids added to the client-side list
        // The presence last told to the client's watchers; empty while they see it offline.
        std::string presence_sent_;
    };

    // login is the ICQ number or the AOL screen name as the service writes it to others.
    void AddAccount(const std::string& login, std::string password, bool icq);
    // Adding this account to a list needs its authorisation first.
    void RequireAuthorisation(std::string_view login);
    // The account's server-side list, for setting up and checking; null for an unknown login.
    OscarPeerList* ListOf(std::string_view login);
    const OscarPeerList* ListOf(std::string_view login) const;
    // List packets carry at most this many items (the last packet ends in a time stamp).
    void SetListPacketItems(size_t items) { list_packet_items_ = items; }
    // Off: the main server sends no message of the day (0x01, 0x13) after the versions, as many
    // servers do not.
    void SetMessageOfTheDay(bool send) { message_of_the_day_ = send; }
    // The main server waits this long after the cookie before it answers anything, while the
    // client may already send.
    void SetSignOnDelay(std::chrono::milliseconds delay) { sign_on_delay_ = delay; }
    // Written into login replies as the main server's address.
    void SetMainAddress(std::string host_port) { main_address_ = std::move(host_port); }

    // Delivered once the account is signed in (client ready) or asks for them.
    void QueueOfflineMessage(const std::string& to, uint32_t from_number, const std::string& text);
    void QueueMissedNotice(const std::string& to, const std::string& from);
    void QueueSystemMessage(const std::string& to, const std::string& text);

    // A new client connection on the authorisation (false) or main (true) server.
    std::unique_ptr<Client> Accept(bool main_server);
    // Drops a connection that went away; its contacts see it depart.
    void Forget(const Client* client);

    const std::vector<Relayed>& relayed() const { return relayed_; }
    const std::vector<std::string>& failures() const { return failures_; }
    int offline_deletes() const { return offline_deletes_; }
    int acknowledgements() const { return acknowledgements_; }
    // Typing notifications the clients sent (0x04, 0x14).
    int typing_notices() const { return typing_notices_; }
    // Results sent for list changes, in order, and the edits the clients ended.
    const std::vector<uint16_t>& list_results() const { return list_results_; }
    // An edit start while an edit is open, or an end without one, is a failure; EditOpen says
    // whether the signed-in account's client left an edit open.
    int edit_ends() const { return edit_ends_; }
    bool EditOpen(std::string_view login) const;
    bool SignedIn(std::string_view login) const;
    // Signed in and through the whole sign-on: the client has asked to delete its offline
    // messages, so it has read everything the service sent before them.
    bool SignOnSettled(std::string_view login) const;
    // What a signed-in account announced: its ICQ status word, its away text.
    std::optional<uint32_t> StatusOf(std::string_view login) const;
    std::string AwayTextOf(std::string_view login) const;
    int KeepAlivesOf(std::string_view login) const;

  private:
    struct Account {
        std::string screen_name;
        std::string password;
        bool icq = false;
        bool needs_authorisation = false;
        OscarPeerList list;
        std::vector<std::string> offline;  // ready-made reply bodies
        std::vector<std::string> after_sign_on;
    };

    Account* Find(std::string_view login);
    const Account* Find(std::string_view login) const;
    Client* Online(std::string_view login) const;
    std::string CookieFor(std::string_view login) const;
    std::string ScreenName(std::string_view login) const;
    void Fail(std::string text) { failures_.push_back(std::move(text)); }

    // Presence (oscar_peer_presence.cpp).
    bool Visible(const Client& client) const;
    bool Watches(const Client& watcher, std::string_view login) const;
    std::string PresenceBody(const Client& subject, uint16_t family, uint16_t subtype,
                             bool with_away_text) const;
    std::string DepartureBody(const Client& subject) const;
    // Tells the subject's watchers what changed; nothing when they already know it.
    void PresenceChanged(Client& subject);
    // The watcher lists the subject now and did not before: it learns the subject's presence.
    void StartedWatching(Client& watcher, bool watched_before, std::string_view login);
    void SignedOn(Client& client);
    void SignedOff(Client& client);

    std::map<std::string, Account, std::less<>> accounts_;
    std::vector<Client*> clients_;
    std::string main_address_ = "127.0.0.1:5191";
    size_t list_packet_items_ = 50;
    bool message_of_the_day_ = true;
    std::chrono::milliseconds sign_on_delay_{0};
    std::vector<Relayed> relayed_;
    std::vector<std::string> failures_;
    std::vector<uint16_t> list_results_;
    int offline_deletes_ = 0;
    int acknowledgements_ = 0;
    int typing_notices_ = 0;
    int edit_ends_ = 0;
};

}  // namespace quillo::peers
