#include "protocols/msn/msn_chats.h"

#include "core/model/protocol_id.h"
#include "protocols/msn/msn_notification_session.h"
#include "protocols/msn/msn_session.h"
#include "protocols/msn/msn_text.h"

namespace quillo::msn {

bool MsnChats::ReadReferral(StrView8 address, StrView8 cookie, MsnSwitchboardReferral& referral) {
    if (!ParseAddress(address, referral.host, referral.port)) {
        session_.Log("MSN: switchboard address refused");
        return false;
    }
    return session_.TakeWhole(cookie, referral.cookie, "MSN switchboard cookie");
}

MsnChats::MsnChats(MsnSession& session) : session_(session) {}

MsnChats::~MsnChats() = default;

MsnChatSlot* MsnChats::FindSlot(StrView8 peer_id) const {
    for (const auto& slot : slots_)
        if (slot->peer_id.Equals(peer_id)) return slot.get();
    return nullptr;
}

MsnChatSlot& MsnChats::NewSlot(StrView8 peer_id) {
    auto slot = std::make_unique<MsnChatSlot>();
    slot->peer_id = peer_id;
    slots_.push_back(std::move(slot));
    return *slots_.back();
}

void MsnChats::RequestSwitchboard(MsnChatSlot& slot) {
    // Before the sign-in completes the message waits in the slot's queue; OnSignedIn asks then.
    if (!session_.Notification().IsSignedIn()) return;
    slot.request_id = session_.Notification().Send("XFR", "SB");
}

void MsnChats::OnSignedIn() {
    for (const auto& slot : slots_)
        if (!slot->switchboard && slot->request_id < 0 && !slot->queue.empty())
            RequestSwitchboard(*slot);
}

SendResult MsnChats::SendMessage(const MessageRecord& message) {
    const StrView8 peer = message.contact.id;
    // The partner id goes into the CAL line.
    if (!FitsOnLine(peer)) return SendResult::kRefused;
    MsnChatSlot* slot = FindSlot(peer);
    if (slot != nullptr && slot->switchboard && slot->switchboard->IsEnded()) {
        // A conversation that ended starts afresh; what it still held is dropped with it.
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if (it->get() == slot) {
                slots_.erase(it);
                break;
            }
        }
        slot = nullptr;
    }
    if (slot == nullptr) {
        MsnChatSlot& fresh = NewSlot(peer);
        fresh.queue.push_back(message);
        RequestSwitchboard(fresh);
        return SendResult::kSent;
    }
    slot->queue.push_back(message);
    if (slot->switchboard && slot->switchboard->IsJoined()) Flush(*slot);
    // A request the command gate held back (not yet signed in) is asked again.
    else if (!slot->switchboard && slot->request_id < 0)
        RequestSwitchboard(*slot);
    return SendResult::kSent;
}

void MsnChats::Flush(MsnChatSlot& slot) {
    if (!slot.switchboard) return;
    // Taken off the queue first: sending never comes back here, but the queue stays consistent
    // whatever the switchboard does.
    std::deque<MessageRecord> queue;
    queue.swap(slot.queue);
    for (const MessageRecord& message : queue) slot.switchboard->SendText(message);
}

void MsnChats::SendTyping(StrView8 peer_id) {
    // Typing opens no conversation: it goes only where a partner is there to see it.
    MsnChatSlot* slot = FindSlot(peer_id);
    if (slot != nullptr && slot->switchboard && slot->switchboard->IsJoined() &&
        !slot->switchboard->IsEnded())
        slot->switchboard->SendTyping();
}

void MsnChats::OnSwitchboardJoined(MsnSwitchboardSession& switchboard) {
    for (const auto& slot : slots_) {
        if (slot->switchboard.get() == &switchboard) {
            Flush(*slot);
            return;
        }
    }
}

void MsnChats::Attach(MsnChatSlot& slot, const MsnSwitchboardReferral& referral) {
    slot.request_id = -1;
    slot.switchboard =
        std::make_unique<MsnSwitchboardSession>(session_, *this, slot.peer_id, referral);
    slot.switchboard->Connect();
}

void MsnChats::OnReferral(const MsnLineReader& line) {
    const int64_t id = ParseCount(line.Token(1));
    MsnChatSlot* slot = nullptr;
    for (const auto& s : slots_) {
        if (id >= 0 && s->request_id == id && !s->switchboard) {
            slot = s.get();
            break;
        }
    }
    if (slot == nullptr) return;
    MsnSwitchboardReferral referral;
    if (!ReadReferral(line.Token(3), line.Token(5), referral)) {
        // The messages stay queued; the next one to this partner asks again.
        slot->request_id = -1;
        return;
    }
    Attach(*slot, referral);
}

void MsnChats::RemoveEndedSlots() {
    for (size_t i = slots_.size(); i-- > 0;)
        if (slots_[i]->switchboard && slots_[i]->switchboard->IsEnded())
            slots_.erase(slots_.begin() + static_cast<long>(i));
}

void MsnChats::OnInvitation(const MsnLineReader& line) {
    MsnSwitchboardReferral referral;
    if (!ReadReferral(line.Token(2), line.Token(4), referral)) return;
    referral.invitation = true;
    if (!session_.TakeWhole(line.Token(1), referral.session_id, "MSN switchboard session id"))
        return;
    referral.inviter = ContactRecord(kMsn);
    if (!session_.TakeWhole(line.Token(5), referral.inviter.id, "MSN inviter id")) return;
    DecodeName(line.Token(6), referral.inviter.name);
    if (referral.inviter.id.IsEmpty()) return;

    RemoveEndedSlots();
    // A conversation with the inviter that still waits for its own switchboard takes this one.
    MsnChatSlot* slot = FindSlot(referral.inviter.id);
    if (slot == nullptr || slot->switchboard) {
        if (slots_.size() >= static_cast<size_t>(kMaxSlots)) return;
        slot = &NewSlot(referral.inviter.id);
    }
    Attach(*slot, referral);
}

}  // namespace quillo::msn
