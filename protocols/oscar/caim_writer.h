// The sending side of an OSCAR session: builds every frame that leaves, numbers it, and hands it
// to the current connection. It keeps the counters of the wire (frame sequence, message counter,
// rendezvous sequence) and the sign-on cookie.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "core/text/str.h"
#include "protocols/oscar/oscar_frame.h"
#include "protocols/oscar/oscar_link.h"

namespace quillo::oscar {

class CAIMWriter {
public:
    // The largest message frame sent; longer texts go as several messages.
    static constexpr size_t kMessageFrameLimit = 1600;

    // service is kIcq or kAol; seed starts the session's own random numbers (cookies, ids).
    CAIMWriter(int32_t service, int code_page, uint32_t seed);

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

    // Messages. Returns the number of messages the text went out as.
    size_t SendPlainMessage(StrView8 recipient, std::string_view utf8_text);
    size_t SendRendezvousMessage(StrView8 recipient, std::string_view utf8_text);
    void SendAcknowledgement(const std::array<uint8_t, 8>& cookie, StrView8 sender, uint16_t sequence);
    void SendOfflineRequest(uint32_t own_number);
    void SendOfflineDelete(uint32_t own_number);

    // Random numbers of this session.
    uint32_t Random() { return static_cast<uint32_t>(random_()); }

private:
    bool Send(OscarFrame& frame);
    std::array<uint8_t, 8> NewMessageCookie();
    OscarFrame MessageHeader(const std::array<uint8_t, 8>& cookie, uint16_t channel, StrView8 recipient);
    void SendOfflineCommand(uint32_t request_id, uint32_t own_number, uint16_t command);

    int32_t service_;
    int code_page_;
    OscarLink* link_ = nullptr;
    uint16_t frame_sequence_ = 0;
    uint32_t message_counter_ = 0;
    uint16_t rendezvous_sequence_ = 0;
    std::string cookie_;
    uint16_t privacy_item_id_ = 0;
    std::mt19937 random_;
};

}  // namespace quillo::oscar
