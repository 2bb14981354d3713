// A scripted MSN service for tests, written from the wire format alone: a dispatch server, a
// notification server (MSNP11 list download with groups, GUIDs and all four lists, presence and
// personal messages, a CHL challenge whose QRY answer it checks, an optional XFR NS redirect,
// OUT OTH on request) and a switchboard that relays messages between signed-in clients, with
// invitations (RNG/ANS) in both directions. Switchboard session ids are 31 and 40 characters
// long, as community servers send them. Every line a client sends is checked against the
// format the service expects; whatever does not match is kept in failures().
//
// The service works on bytes: a transport (msn_peer_server.h serves it on loopback sockets)
// accepts a client, feeds what the client sends to Receive and delivers TakeOutput.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::peers {

class MsnPeer {
  public:
    enum class Port { kDispatch, kNotification, kRedirected, kSwitchboard };

    struct Contact {
        std::string id;
        std::string name;              // plain text; sent percent-encoded
        std::string guid;              // empty: the LST line has no C= field
        int lists = 1;                 // 1 FL, 2 AL, 4 BL, 8 RL
        std::string groups;            // comma-separated ids
        std::string status;            // presence sent after the client's first CHG ("" none)
        std::string personal_message;  // sent as UBX with the presence
    };
    struct Group {
        std::string id;
        std::string name;
    };
    struct Account {
        std::string ticket;  // the Passport ticket that signs this account in
        std::string name = "Me";
        std::vector<Group> groups;
        std::vector<Contact> contacts;
    };
    struct Relayed {
        std::string from;
        std::string to;
        std::string payload;
    };

    class Client {
      public:
        Client(MsnPeer& peer, Port port) : peer_(peer), port_(port) {}
        ~Client();
        void Receive(std::string_view bytes);
        std::string TakeOutput();
        bool HasOutput() const { return !output_.empty(); }
        // The service has ended this connection.
        bool Closed() const { return closed_; }
        const std::string& login() const { return login_; }

      private:
        friend class MsnPeer;
        void OnLine(const std::vector<std::string>& t, const std::string& payload);
        void OnNotificationLine(const std::vector<std::string>& t, const std::string& payload);
        void OnSwitchboardLine(const std::vector<std::string>& t, const std::string& payload);
        void SignedIn();
        void Send(std::string_view line);
        void Fail(const std::string& text);

        MsnPeer& peer_;
        Port port_;
        std::string input_;
        std::string output_;
        std::string login_;
        bool closed_ = false;
        bool dispatch_ = false;  // negotiated the dispatch versions
        bool authenticated_ = false;
        bool announced_ = false;  // first CHG seen
        std::string status_;
        std::string personal_message_;
        int last_id_ = 0;
        // Switchboard: the conversation joined.
        int conversation_ = -1;
    };

    void AddAccount(std::string login, Account account);
    void SetAddresses(std::string notification, std::string redirected, std::string switchboard);
    // The dispatch server answers USR TWN I with the challenge itself (one address for both).
    void AnswerOnDispatch(bool on) { answer_on_dispatch_ = on; }
    // The first notification connection is redirected (XFR NS) to the redirected address.
    void RedirectFirstNotification(bool on) { redirect_first_ = on; }
    // A CHL challenge follows the client's first CHG.
    void ChallengeAfterSignIn(bool on) { challenge_ = on; }
    // An acknowledged MSG (mode A) whose payload holds this text is refused with NAK and not
    // relayed; every other one is acknowledged with ACK.
    void RefuseMessagesHolding(std::string text) { refused_text_ = std::move(text); }
    // A MSG whose payload holds this text is neither acknowledged nor relayed: the switchboard
    // ends the sender's connection right after it.
    void CloseOnMessagesHolding(std::string text) { closing_text_ = std::move(text); }
    // XFR SB is answered with this error code (empty: with a switchboard).
    void RefuseSwitchboards(std::string code) { switchboard_refusal_ = std::move(code); }
    // An acknowledged MSG whose payload holds this text is relayed but never answered: its
    // sender waits for the acknowledgement as long as the switchboard lasts.
    void HoldAcknowledgementsFor(std::string text) { held_text_ = std::move(text); }
    // Right after USR OK the notification server sends its profile message (MSG Hotmail
    // Hotmail) with this payload (empty: none).
    void ProfileAfterSignIn(std::string payload) { profile_ = std::move(payload); }

    std::unique_ptr<Client> Accept(Port port);

    // Sends OUT OTH to the account's notification connection and ends it.
    void SignInElsewhere(std::string_view login);
    // Ends every switchboard connection (the clients see their chats end).
    void CloseSwitchboards();

    bool SignedIn(std::string_view login) const;
    bool ChallengeAnswered(std::string_view login) const;
    // The status word of the account's last CHG, and its personal message.
    std::string StatusOf(std::string_view login) const;
    std::string PersonalMessageOf(std::string_view login) const;
    // Every command word the account's notification connections received, in order.
    std::vector<std::string> CommandsOf(std::string_view login) const;
    const std::vector<Relayed>& relayed() const { return relayed_; }
    const std::vector<std::string>& failures() const { return failures_; }
    int invitations() const { return invitations_; }
    int acknowledgements() const { return acknowledgements_; }
    // Switchboard conversations begun (one per switchboard log-in of a caller).
    int conversations() const { return static_cast<int>(conversations_.size()); }
    // Whether some switchboard answered a CAL with 217 (the partner is not there).
    int unreachable_calls() const { return unreachable_calls_; }

  private:
    std::string refused_text_;
    std::string closing_text_;
    std::string switchboard_refusal_;
    std::string profile_;
    std::string held_text_;
    int acknowledgements_ = 0;
    struct Conversation {
        std::vector<Client*> members;
        std::string caller;
        std::string invitee;
        std::string invitee_cookie;
        std::string session;  // the id RNG carries and ANS must give back whole
    };

    Account* Find(std::string_view login);
    Client* Notification(std::string_view login) const;
    void Forget(const Client* client);
    void Fail(std::string text) { failures_.push_back(std::move(text)); }
    void AnnouncePresence(Client& client);
    void Broadcast(Client& from, const std::string& line);

    std::map<std::string, Account, std::less<>> accounts_;
    std::vector<Client*> clients_;
    std::map<std::string, std::vector<std::string>, std::less<>> commands_;
    std::map<std::string, bool, std::less<>> answered_;
    std::map<std::string, std::string, std::less<>> sb_cookies_;  // cookie -> login
    std::vector<Conversation> conversations_;
    std::string notification_address_ = "127.0.0.1:1864";
    std::string redirected_address_ = "127.0.0.1:1865";
    std::string switchboard_address_ = "127.0.0.1:1866";
    bool answer_on_dispatch_ = false;
    bool redirect_first_ = false;
    bool redirected_once_ = false;
    bool challenge_ = false;
    int next_guid_ = 1;
    int next_cookie_ = 1;
    int invitations_ = 0;
    int unreachable_calls_ = 0;
    std::vector<Relayed> relayed_;
    std::vector<std::string> failures_;
};

}  // namespace quillo::peers
