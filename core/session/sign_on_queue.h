// The user's commands for a service that is still signing on. A session announces when it can
// send (ImSession::ReadyToSend); until then its messages, status changes and contact-list changes
// wait here, in the order they were given, and are handed to the session once it is ready. A
// queue that is full refuses further messages and changes; what is refused, and what still waits
// when the sign-on ends, comes back to the caller as a failure record, so nothing the user typed
// is lost without a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/text/str.h"

namespace quillo {

class ImSession;

class SignOnQueue {
  public:
    // Messages and contact changes kept at most; a status change takes no room of its own.
    static constexpr size_t kCapacity = 100;

    enum class Change { kAdd, kRemove, kRename, kBlock, kUnblock };

    // False when the queue is full: nothing is kept.
    bool HoldMessage(const MessageRecord& message);
    bool HoldChange(Change change, const ContactRecord& contact);
    // Replaces a status change that is still waiting: only the last one matters to the service.
    // with_text chooses SetStatusWithText over SetStatus.
    void HoldStatus(int32_t status, StrView8 text, bool with_text);

    // Hands what waits to the session in order. Stops when the session is no longer ready (a
    // command ended its connection); the rest keeps waiting.
    void Replay(ImSession& session);

    // Empties the queue; each waiting message and change is handed to report as a failure record
    // (code 100 or 101 with the reason). Status changes go silently: the account keeps them.
    void Fail(int32_t reason, const std::function<void(MessageRecord&)>& report);

    // A failure record for a command that did not fit.
    static MessageRecord Refused(const MessageRecord& message, int32_t reason);
    static MessageRecord Refused(const ContactRecord& contact, int32_t reason);

    bool IsEmpty() const { return entries_.empty(); }
    // Messages and changes waiting (a waiting status change is not counted).
    size_t size() const { return held_; }

  private:
    enum class Kind { kMessage, kChange, kStatus, kStatusWithText };
    struct Entry {
        Kind kind;
        Change change = Change::kAdd;
        int32_t status = 0;
        MessageRecord record;  // the message; the change's contact; the status text
    };

    static void Carry(ImSession& session, const Entry& entry);

    std::deque<Entry> entries_;
    size_t held_ = 0;
};

}  // namespace quillo
