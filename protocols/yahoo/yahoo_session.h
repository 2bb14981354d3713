// The Yahoo protocol session: YMSG over one TCP connection, the challenge login, the contact and
// group lists, presence, messages and contact-list changes. Everything it learns reaches the
// session manager as events; it never deletes itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/model/account_record.h"
#include "core/model/contact_array.h"
#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/session/im_session.h"
#include "core/session/list_bounds.h"
#include "core/session/session_host.h"
#include "core/session/settings_access.h"
#include "core/session/stream_fault.h"
#include "core/text/str.h"
#include "protocols/yahoo/yahoo_buddy_list.h"
#include "protocols/yahoo/yahoo_contact_list.h"
#include "protocols/yahoo/yahoo_link.h"
#include "protocols/yahoo/ymsg_packet.h"
#include "protocols/yahoo/ymsg_receiver.h"

namespace quillo {

class YahooSession final : public ImSession, private YmsgPacketHandler, private YahooBuddyListSink {
  public:
    // Groups of the server list kept at most.
    static constexpr int32_t kMaxGroups = kMaxGroupsPerService;
    // The key 14 text the service answers a denied authorisation with.
    static constexpr StrView8 kDenyText = "Thanks, but no thanks.";

    YahooSession(SessionHost& host, AccountRecord& account, SettingsAccess& settings,
                 YahooLinkFactory make_link);
    ~YahooSession() override;

    void Connect() override;
    void SetStatusWithText(int32_t status, StrView8 text) override;
    void SetStatus(int32_t status) override;
    SendResult SendMessage(const MessageRecord& message) override;
    // The notify packet with the typing flag: 1 while composing, 0 once paused or stopped.
    void SendTyping(const ContactRecord& contact, int32_t state) override;
    void GetContactList(ContactArray& groups, ContactRecord& spare) override;
    void AnswerAuthorisation(const ContactRecord& contact) override;
    void AddContact(const ContactRecord& contact) override;
    void RemoveContact(const ContactRecord& contact) override;
    void KeepAlive() override;
    void SayGoodbye(std::chrono::steady_clock::time_point deadline) override;

    const ContactArray& Contacts() const { return contacts_.Entries(); }
    // One record per group of the server list; only the group field (as received) is meaningful.
    const ContactArray& Groups() const { return groups_; }
    int CodePage() const { return code_page_; }

  private:
    class LinkRelay;
    struct Link {
        std::unique_ptr<LinkRelay> relay;  // declared first: it outlives the connection it serves
        std::unique_ptr<YahooLink> connection;
    };

    // Events of the current connection.
    void OnLinkByte(uint8_t byte);
    void OnLinkClosed();
    // The server's stream cannot be read on: the event naming why, then the connection is lost.
    void FailStream(StrView8 cause);
    void OnLinkConnected();

    // False when nothing left: no connection, sending blocked, or the connection refused it.
    bool Send(StrView8 body, uint8_t service, int32_t status);
    void CloseFromInside();

    void OnYmsgPacket(const YmsgHeader& header, YmsgPairList& pairs) override;
    void HandleChallenge(const YmsgHeader& header, YmsgPairList& pairs);
    void HandleLoginResult(const YmsgHeader& header);
    void HandleBuddyList(YmsgPairList& pairs);
    void HandlePresenceList(YmsgPairList& pairs);
    void HandleSignOff(const YmsgHeader& header, YmsgPairList& pairs);
    void HandleNotAvailable(YmsgPairList& pairs);
    void HandleMessageList(YmsgPairList& pairs);
    void HandleNotify(YmsgPairList& pairs);
    // The contact named by the value at index (a known contact, or a new record for the id).
    // None (logged) for an id longer than a contact record holds.
    std::optional<ContactRecord> SenderAt(YmsgPairList& pairs, StrView8 key, int32_t index);
    void HandleContactNotice(const YmsgHeader& header, YmsgPairList& pairs);
    void HandleAddResult(YmsgPairList& pairs);
    void HandleRemoveResult(YmsgPairList& pairs);

    void OnListGroup(StrView8 group) override;
    void OnListContact(StrView8 id, StrView8 group) override;
    void OnListRefused(StrView8 what, int32_t length) override;

    // The known contact the first pair with this key names (the id is compared lower-cased).
    ContactRecord* ContactNamedBy(YmsgPairList& pairs, StrView8 key);
    void SetContactStatus(ContactRecord& contact, int32_t status);
    // The list-change shape: {1: login, 7: id, key: value}, header status 0.
    void SendContactChange(uint8_t service, StrView8 id, StrView8 key, StrView8 value);
    void BuildMessageBody(const MessageRecord& message, StrView8 text, EditStr8& body) const;

    void RaiseContact(const ContactRecord& contact, ImEvent code);
    void RaiseServiceEvent(ImEvent code);

    SettingsAccess& settings_;
    YahooLinkFactory make_link_;
    Link link_;
    std::vector<Link> old_links_;  // replaced connections, kept until the session goes
    bool send_blocked_ = true;
    bool connect_wanted_ = false;
    bool first_list_pending_ = false;
    // The login exchange runs once per connection; a repeated challenge is not searched again.
    bool challenge_answered_ = false;
    int32_t server_session_id_ = 0;
    int code_page_ = 0;
    YmsgReceiver receiver_;
    UnfinishedFrameWatch unfinished_;
    ListCutReport list_cut_;
    YahooContactList contacts_;
    ContactArray groups_;
    YahooBuddyListParser list_parser_;
    StrBuf8<kYmsgPacketCapacity> packet_;
};

}  // namespace quillo
