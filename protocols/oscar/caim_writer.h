// The sending side of an OSCAR session: builds every frame that leaves, numbers it, and hands it
// to the current connection. It keeps the counters of the wire (frame sequence, message counter,
// rendezvous sequence) and the sign-on cookie.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/contact_array.h"
#include "core/text/str.h"
#include "platform/timers.h"
#include "protocols/oscar/oscar_frame.h"
#include "protocols/oscar/oscar_link.h"
#include "protocols/oscar/ssi_operation.h"

namespace quillo::oscar {

class CAIMWriter {
  public:
    // The largest message frame sent; longer texts go as several messages.
    static constexpr size_t kMessageFrameLimit = 1600;

    // Away texts of AOL contacts are asked for in batches this far apart.
    static constexpr int64_t kAwayFetchIntervalMs = 14000;
    static constexpr size_t kAwayFetchBatch = 5;

    // service is kIcq or kAol; seed starts the session's own random numbers (cookies, ids);
    // timers run the away-text fetch.
    CAIMWriter(int32_t service, int code_page, uint32_t seed, platform::Timers& timers);

    // The connection frames go to; null sends nothing.
    void SetLink(OscarLink* link) { link_ = link; }
    bool HasLink() const { return link_ != nullptr; }

    uint16_t frame_sequence() const { return frame_sequence_; }
    uint32_t message_counter() const { return message_counter_; }
    uint16_t rendezvous_sequence() const { return rendezvous_sequence_; }
    const std::string& cookie() const { return cookie_; }
    void SetCookie(std::string cookie) { cookie_ = std::move(cookie); }
    bool IsIcq() const;

    // Item id of the server-side privacy item; 0 until the list showed it.
    uint16_t privacy_item_id() const { return privacy_item_id_; }
    void SetPrivacyItemId(uint16_t id) { privacy_item_id_ = id; }

    // Sign-on (authorisation server).
    void SendIcqLogin(StrView8 login, StrView8 password);
    void SendAolKeyRequest(StrView8 screen_name);
    void SendAolLogin(StrView8 screen_name, StrView8 password, StrView8 key);
    void SendSignOff();
    // The closing frame as the connection's last bytes: waits (at most until the deadline) for it
    // to leave.
    void SendSignOff(std::chrono::steady_clock::time_point deadline);

    // Sign-on (main server), in the order the server asks for them.
    void SendCookie();
    void SendFamilyVersions();
    void SendRateRequest();
    void SendClientCheckAnswer();
    void SendLoginCompletion();
    void SendCapabilities();
    void SendMessageParameters();
    void SendClientReady();
    void SendActivateList();
    void SendIdleTime();
    void SendKeepAlive();

    // The user's status announced at the end of sign-on: full status (and privacy for ICQ).
    void SendSignOnStatus(int32_t status);
    void SendFullStatus(int32_t status);
    void SendPrivacy(uint8_t mode, uint32_t request_id);

    // One message as it went out: the server's acknowledgement names its cookie, an error its
    // request id.
    struct SentPiece {
        std::array<uint8_t, 8> cookie{};
        uint32_t request_id = 0;
    };
    // Messages, each asking the server for an acknowledgement. Returns the number of messages
    // that left (the rest is dropped at the first the connection refuses); sent, when given,
    // receives one entry for each that left.
    size_t SendPlainMessage(StrView8 recipient, std::string_view utf8_text,
                            std::vector<SentPiece>* sent = nullptr);
    size_t SendRendezvousMessage(StrView8 recipient, std::string_view utf8_text,
                                 std::vector<SentPiece>* sent = nullptr);
    // Typing notification (0x04, 0x14): 0 finished, 1 typed and stopped, 2 typing.
    void SendTyping(StrView8 recipient, uint16_t state);
    void SendAcknowledgement(const std::array<uint8_t, 8>& cookie, StrView8 sender,
                             uint16_t sequence);
    void SendOfflineRequest(uint32_t own_number);
    void SendOfflineDelete(uint32_t own_number);

    // Random numbers of this session.
    uint32_t Random() { return static_cast<uint32_t>(random_()); }

    // Server-side list: the groups known so far and the requests that change it (the change in
    // flight is the session's).
    ContactArray& groups() { return groups_; }
    const ContactRecord* FindGroup(StrView8 ref) const;
    // The group of that name; with an empty name the first group the list named. Null when none.
    const ContactRecord* FindGroupByName(StrView8 name) const;
    // Keeps a group not known yet; false (nothing kept) once kMaxGroupsPerService are.
    bool AddGroupOnce(const ContactRecord& group);
    // A free item id among the mask's non-zero values, against the service's contacts in
    // contacts; none when all are taken.
    std::optional<uint16_t> NewItemId(const ContactArray& contacts);
    std::optional<uint16_t> NewGroupId();
    void SendEditStart();
    void SendEditEnd();
    void SendAddItem(const SsiItem& item);
    void SendUpdateItem(uint32_t request_id, const SsiItem& item);
    void SendDeleteItem(const SsiItem& item);
    void SendClientSideAdd(StrView8 id);
    void SendAuthorisationRequest(StrView8 id);
    void SendAuthorisationAnswer(StrView8 id, bool grant);
    // The member ids of the group with that ref: every contact of this service in contacts with
    // that ref, with added put in and removed left out. False (nothing sent) when the group is
    // unknown, or when nothing is removed and contacts holds no contact of this service (a list
    // that was never filled; removing the last contact rightly leaves it empty).
    bool SendGroupMembers(StrView8 ref, const ContactArray& contacts, const ContactRecord* added,
                          const ContactRecord* removed);
    void SendMasterGroup();

    // Presence.
    int32_t writer_status() const { return writer_status_; }
    void SetWriterStatus(int32_t status) { writer_status_ = status; }
    void Announce(int32_t status, StrView8 text);
    void SendShortStatus(uint16_t flags, uint16_t value);
    void SendAwayText(StrView8 utf8_text);
    void SendClearAwayText();
    // Asks for an AOL contact's away text now, or queues it while a batch is running.
    void FetchAwayText(const ContactRecord& contact);
    bool fetch_busy() const { return fetch_busy_; }
    size_t fetch_queue_size() const { return away_fetch_queue_.size(); }

  private:
    bool Send(OscarFrame& frame);
    const ContactRecord* FirstGroup(const std::function<bool(const ContactRecord&)>& match) const;
    std::array<uint8_t, 8> NewMessageCookie();
    OscarFrame MessageHeader(const std::array<uint8_t, 8>& cookie, uint16_t channel,
                             StrView8 recipient);
    void SendOfflineCommand(uint32_t request_id, uint32_t own_number, uint16_t command);
    void SendItem(uint16_t subtype, uint32_t request_id, const SsiItem& item);
    void SendAwayTextRequest(StrView8 id);
    void OnFetchInterval();

    int32_t service_;
    int code_page_;
    OscarLink* link_ = nullptr;
    uint16_t frame_sequence_ = 0;
    uint32_t message_counter_ = 0;
    uint16_t rendezvous_sequence_ = 0;
    std::string cookie_;
    uint16_t privacy_item_id_ = 0;
    std::mt19937 random_;
    ContactArray groups_;
    int32_t writer_status_ = 0;
    std::deque<ContactRecord> away_fetch_queue_;
    bool fetch_busy_ = false;
    platform::IntervalTimer fetch_timer_;
};

}  // namespace quillo::oscar
