#include "protocols/msn/msn_chats.h"

#include "core/model/protocol_id.h"
#include "protocols/msn/msn_notification_session.h"
#include "protocols/msn/msn_session.h"
#include "protocols/msn/msn_text.h"
#include "protocols/msn/msn_undelivered.h"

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

MsnChatSlot* MsnChats::SlotOf(const MsnSwitchboardSession& switchboard) const {
    for (const auto& slot : slots_)
        if (slot->switchboard.get() == &switchboard) return slot.get();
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
        if ((!slot->switchboard || slot->switchboard->IsEnded()) && slot->request_id < 0 &&
            !slot->queue.empty())
            RequestSwitchboard(*slot);
}

void MsnChats::ForgetRequests() {
    for (const auto& slot : slots_) slot->request_id = -1;
}

SendResult MsnChats::SendMessage(const MessageRecord& message) {
    const StrView8 peer = message.contact.id;
    // The partner id goes into the CAL line.
    if (!FitsOnLine(peer)) return SendResult::kRefused;
    MsnChatSlot* slot = FindSlot(peer);
    if (slot != nullptr && slot->switchboard && slot->switchboard->IsEnded()) {
        // A conversation that ended starts afresh on a new switchboard, which replaces the ended
        // one when its referral comes: not here, since this may run inside the ended one's call.
        slot->queue.push_back(message);
        if (slot->request_id < 0) {
            slot->reopened = false;
            RequestSwitchboard(*slot);
        }
        return SendResult::kSent;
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
    MsnChatSlot* slot = SlotOf(switchboard);
    if (slot == nullptr) return;
    slot->reopened = false;
    slot->waited = false;
    Flush(*slot);
}

void MsnChats::OnSwitchboardEnded(MsnSwitchboardSession& switchboard, MsnSwitchboardEnd how) {
    // The ended switchboard stays in its slot: it is inside its own call now, and the next
    // referral or message replaces it.
    MsnChatSlot* slot = SlotOf(switchboard);
    if (slot == nullptr) return;
    if (how == MsnSwitchboardEnd::kPartnerAbsent)
        Rescue(*slot, kUndeliveredPartnerAbsent, false);
    else
        Rescue(*slot,
               how == MsnSwitchboardEnd::kGivenUp ? kUndeliveredNoAnswer : kUndeliveredChatClosed,
               true);
}

void MsnChats::Rescue(MsnChatSlot& slot, StrView8 reason, bool ask_again) {
    if (slot.queue.empty()) return;
    if (ask_again && !slot.reopened) {
        slot.reopened = true;
        slot.waited = false;
        RequestSwitchboard(slot);
        if (slot.request_id >= 0) return;
    }
    // Taken off first: a report may lead to a new message for this partner.
    std::deque<MessageRecord> queue;
    queue.swap(slot.queue);
    for (const MessageRecord& message : queue) ReportUndelivered(session_, message, reason);
}

void MsnChats::OnRequestRefused(int64_t id, StrView8 code) {
    for (const auto& slot : slots_) {
        if (id < 0 || slot->request_id != id) continue;
        slot->request_id = -1;
        StrBuf8<40> reason;
        reason.Append(kUndeliveredChatRefused);
        reason.Append(code);
        Rescue(*slot, reason, false);
        return;
    }
}

void MsnChats::OnKeepAlive() {
    // By index: a report may lead to a message that opens a new slot.
    for (size_t i = 0; i < slots_.size(); ++i) {
        MsnChatSlot& slot = *slots_[i];
        if (slot.queue.empty() || !slot.waited) {
            slot.waited = !slot.queue.empty();
            continue;
        }
        slot.waited = false;
        // Ending it rescues the queue (OnSwitchboardEnded).
        if (slot.switchboard && !slot.switchboard->IsEnded()) {
            slot.switchboard->GiveUp();
            continue;
        }
        slot.request_id = -1;
        Rescue(slot, kUndeliveredNoAnswer, true);
    }
}

void MsnChats::OnSignedOut() {
    // The session goes with its switchboards, which then report nothing: what is queued or not
    // yet acknowledged is reported here, in the order sent. By index: a report may lead to a
    // message that opens a new slot.
    for (size_t i = 0; i < slots_.size(); ++i) {
        MsnChatSlot& slot = *slots_[i];
        slot.request_id = -1;
        if (slot.switchboard) slot.switchboard->ReportAwaiting(kUndeliveredSignedOut);
        Rescue(slot, kUndeliveredSignedOut, false);
    }
}

void MsnChats::Attach(MsnChatSlot& slot, const MsnSwitchboardReferral& referral) {
    slot.request_id = -1;
    slot.waited = false;
    slot.switchboard =
        std::make_unique<MsnSwitchboardSession>(session_, *this, slot.peer_id, referral);
    slot.switchboard->Connect();
}

void MsnChats::OnReferral(const MsnLineReader& line) {
    const int64_t id = ParseCount(line.Token(1));
    MsnChatSlot* slot = nullptr;
    for (const auto& s : slots_) {
        if (id >= 0 && s->request_id == id && (!s->switchboard || s->switchboard->IsEnded())) {
            slot = s.get();
            break;
        }
    }
    if (slot == nullptr) return;
    MsnSwitchboardReferral referral;
    if (!ReadReferral(line.Token(3), line.Token(5), referral)) {
        slot->request_id = -1;
        Rescue(*slot, kUndeliveredAddressUnusable, true);
        return;
    }
    Attach(*slot, referral);
}

void MsnChats::RemoveEndedSlots() {
    for (size_t i = slots_.size(); i-- > 0;) {
        MsnChatSlot& slot = *slots_[i];
        // A slot waiting for a switchboard asked for again is not ended.
        if (!slot.switchboard || !slot.switchboard->IsEnded() || slot.request_id >= 0) continue;
        Rescue(slot, kUndeliveredChatClosed, false);
        slots_.erase(slots_.begin() + static_cast<long>(i));
    }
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
    if (slot == nullptr || (slot->switchboard && !slot->switchboard->IsEnded())) {
        if (slots_.size() >= static_cast<size_t>(kMaxSlots)) return;
        slot = &NewSlot(referral.inviter.id);
    }
    Attach(*slot, referral);
}

}  // namespace quillo::msn
