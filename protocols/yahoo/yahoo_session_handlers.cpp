// The packets the Yahoo session receives, by service.
#include <algorithm>
#include <optional>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "core/session/session_log.h"
#include "core/text/utf8.h"
#include "protocols/yahoo/yahoo_auth.h"
#include "protocols/yahoo/yahoo_markup.h"
#include "protocols/yahoo/yahoo_session.h"
#include "protocols/yahoo/yahoo_status.h"
#include "protocols/yahoo/yahoo_text.h"

namespace quillo {
namespace {

// Both login bodies are built in a stack buffer of this size. A pair costs its key, its value and
// four separator bytes, so "148" with "300" takes 10 of the 400.
constexpr int32_t kLoginBodyCapacity = 400;
constexpr StrView8 kClientVersion = "5, 6, 0, 1347";
// Header status of a contact notice: the other user asks for authorisation, or removed us.
constexpr int32_t kNoticeAuthorisationRequest = 3;
constexpr int32_t kNoticeRemoved = 7;

// A time in seconds as decimal digits only; none for anything else or more than 11 digits.
std::optional<int64_t> SecondsText(StrView8 text) {
    // Eleven digits reach at most 99,999,999,999, which an int64_t holds easily, so the loop needs
    // no overflow check. Empty text is refused here because the loop would otherwise return 0 for
    // it.
    if (text.IsEmpty() || text.Length() > 11) return std::nullopt;
    int64_t value = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char c = text.CharAt(i);
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

// Entry point for each packet the receiver completes. The pairs are emptied after this returns, so
// handlers copy what they keep. The list handlers also remove pairs as they go, which is how they
// step from one entry to the next.
void YahooSession::OnYmsgPacket(const YmsgHeader& header, YmsgPairList& pairs) {
    unfinished_.FrameCompleted();
    switch (header.service) {
        case kYmsgPresenceOnline:
        case kYmsgPresenceAway:
        case kYmsgPresenceBack:
            HandlePresenceList(pairs);
            break;
        case kYmsgSignOff:
            HandleSignOff(header, pairs);
            break;
        case kYmsgNotAvailable:
            HandleNotAvailable(pairs);
            break;
        case kYmsgMessage:
            HandleMessageList(pairs);
            break;
        case kYmsgContactNotice:
            // One notice body can also carry presence and messages, so three handlers read the
            // same pairs. They do not disturb each other: the notice reads key 3 and removes
            // nothing, the presence pass takes keys 7, 10, 47 and 19, and the message pass keys 4,
            // 14 and 15.
            HandleContactNotice(header, pairs);
            HandlePresenceList(pairs);
            HandleMessageList(pairs);
            break;
        case kYmsgNotify:
            HandleNotify(pairs);
            break;
        // First step of the login exchange: the server's reply to the login start is met with a
        // challenge request naming the login. The reply to that arrives as kYmsgChallenge again
        // and is answered in HandleChallenge.
        case kYmsgLoginStart: {
            StrBuf8<kLoginBodyCapacity> body;
            AppendYmsgPair(body, "1", account().login);
            Send(body, kYmsgChallenge, 0);
            break;
        }
        case kYmsgLoginAnswer:
            HandleLoginResult(header);
            break;
        case kYmsgBuddyList:
            HandleBuddyList(pairs);
            break;
        case kYmsgChallenge:
            HandleChallenge(header, pairs);
            break;
        case kYmsgAddContact:
            HandleAddResult(pairs);
            break;
        case kYmsgRemoveContact:
            HandleRemoveResult(pairs);
            break;
        default:
            break;  // no other service is used
    }
}

void YahooSession::HandleChallenge(const YmsgHeader& header, YmsgPairList& pairs) {
    // Stored before the early return, so a packet without a challenge or a repeated one still
    // updates the session id.
    server_session_id_ = header.session_id;
    const int32_t challenge = pairs.Find("94");
    if (challenge < 0 || challenge_answered_) return;
    // Set before solving, so a challenge that could not be solved is not tried again while the
    // flag stands.
    challenge_answered_ = true;
    const std::optional<YahooSolvedChallenge> solved = SolveYahooChallenge(pairs.Value(challenge));
    if (!solved) {
        // The service's own challenge cannot be answered: a service failure, not the password.
        CloseFromInside();
        SetDisconnectionStatus(kDisconnectFailed);
        return;
    }
    StrBuf8<kYahooAnswerLength> plain;
    StrBuf8<kYahooAnswerLength> crypt;
    // Both answers come from the same solved challenge and differ only in the password variant.
    // The MD5 form goes out under key 6 and the crypt form under key 96.
    YahooAnswer(*solved, account().password, YahooAnswerVariant::kPasswordMd5, plain);
    YahooAnswer(*solved, account().password, YahooAnswerVariant::kCryptMd5, crypt);

    StrBuf8<kLoginBodyCapacity> body;
    AppendYmsgPair(body, "6", plain);
    AppendYmsgPair(body, "96", crypt);
    AppendYmsgPair(body, "0", account().login);
    AppendYmsgPair(body, "2", "1");
    AppendYmsgPair(body, "1", account().login);
    AppendYmsgPair(body, "135", kClientVersion);
    AppendYmsgPair(body, "148", "300");
    // The header status carries the initial presence. 12 is the number CommonStatusFromYahoo reads
    // as invisible, so an invisible account does not appear online first; any other status sends
    // the fixed login value.
    Send(body, kYmsgLoginAnswer, account().status == kStatusInvisible ? 12 : kYmsgMagicSessionId);
}

void YahooSession::HandleLoginResult(const YmsgHeader& header) {
    // Success is recognised only by the first buddy list.
    if (header.status == -1) SetDisconnectionStatus(kDisconnectLoginRefused);
}

void YahooSession::HandleBuddyList(YmsgPairList& pairs) {
    if (first_list_pending_) {
        first_list_pending_ = false;
        if (link_.connection) link_.connection->EndLoginExchange();
        RaiseServiceEvent(ImEvent::SignedIn);
        SetStatusWithText(account().status, account().status_text);
        ReportReadyToSend();
    }
    const int32_t list = pairs.Find("87");
    if (list >= 0) {
        const StrView8 text = pairs.Value(list);
        // Each name of the list ends at a ',' or a '\n': their number bounds the piece's contacts.
        ExpectContacts(std::count_if(text.Data(), text.Data() + text.Length(),
                                     [](char c) { return c == ',' || c == '\n'; }));
        list_parser_.Feed(text, *this);
    }
}

void YahooSession::OnListGroup(StrView8 group) {
    for (int32_t i = 0; i <= groups_.Top(); ++i)
        if (groups_.Get(i)->group.Equals(group)) return;  // a list sent again
    // Tested after the duplicate search, so a repeated group in a full list is not reported as
    // cut.
    if (groups_.Count() >= kMaxGroups) {
        list_cut_.Report(host(), kYahoo, ListCutReport::Cut::kGroups);
        return;
    }
    ContactRecord record(kYahoo);
    record.group = group;
    groups_.Add(record);
}

void YahooSession::OnListContact(StrView8 id, StrView8 group) {
    ContactRecord contact(kYahoo);
    contact.id = id;
    contact.name = id;
    GroupFromCodePage(group, code_page_, contact.group);
    contact.ref = contact.group;
    if (const ContactRecord* entry = contacts_.Add(contact))
        RaiseContact(*entry, ImEvent::ContactAdded);
    else
        list_cut_.Report(host(), kYahoo, ListCutReport::Cut::kContacts);
}

void YahooSession::OnListRefused(StrView8 what, int32_t length) {
    LogRefusedIdentifier(host(), kYahoo, what, length);
}

// Looks up the contact named by the first remaining pair with this key. Capitals in the received
// id do not matter: "Ann" is searched as "ann". A missing key gives an empty id, which is looked
// up like any other. The result points into contacts_, so it must not be used after that entry is
// removed.
ContactRecord* YahooSession::ContactNamedBy(YmsgPairList& pairs, StrView8 key) {
    const StrView8 value = pairs.ValueOf(key);
    using Id = decltype(ContactRecord::id);
    if (value.Length() > Id::kCapacity) return nullptr;  // longer than any id kept
    Id id(value);
    id.LowerAscii();
    return contacts_.Find(id);
}

void YahooSession::SetContactStatus(ContactRecord& contact, int32_t status) {
    contact.status = status;
    contact.status_text.Zero();
    RaiseContact(contact, ImEvent::ContactStatus);
    RaiseContact(contact, ImEvent::StatusTextChanged);
}

void YahooSession::HandlePresenceList(YmsgPairList& pairs) {
    for (;;) {
        const int32_t who = pairs.Find("7");
        if (who < 0) return;
        ContactRecord* contact = ContactNamedBy(pairs, "7");
        pairs.Remove(who);
        if (contact == nullptr) return;  // the rest of the list is not looked at
        const int32_t status_pair = pairs.Find("10");
        if (status_pair < 0) return;
        const int32_t yahoo_status = YmsgNumber(pairs.Value(status_pair));
        pairs.Remove(status_pair);

        if (yahoo_status == kYahooStatusCustom) {
            const int32_t flag = pairs.Find("47");
            contact->status = CustomStatusFromAwayFlag(
                flag < 0 ? std::nullopt : std::optional<StrView8>(pairs.Value(flag)),
                contact->status);
            pairs.Remove(flag);
            const int32_t text = pairs.Find("19");
            if (text >= 0)
                WideFromUtf8(pairs.Value(text), contact->status_text);
            else
                contact->status_text.Zero();
            pairs.Remove(text);
        } else {
            const YahooReceivedStatus common = CommonStatusFromYahoo(yahoo_status);
            contact->status = common.status;
            if (common.clear_text) contact->status_text.Zero();
        }
        RaiseContact(*contact, ImEvent::ContactStatus);
        RaiseContact(*contact, ImEvent::StatusTextChanged);
    }
}

void YahooSession::HandleSignOff(const YmsgHeader& header, YmsgPairList& pairs) {
    if (header.status == -1 && header.body_length == 0) {
        // The server ended this login, typically because it began elsewhere.
        CloseFromInside();
        SetDisconnectionStatus(kDisconnectFailed);
        RaiseServiceEvent(ImEvent::ServiceOffline);
        return;
    }
    if (ContactRecord* contact = ContactNamedBy(pairs, "7"))
        SetContactStatus(*contact, kStatusOffline);
}

void YahooSession::HandleNotAvailable(YmsgPairList& pairs) {
    if (ContactRecord* contact = ContactNamedBy(pairs, "7"))
        SetContactStatus(*contact, kStatusNotAvailable);
}

void YahooSession::HandleMessageList(YmsgPairList& pairs) {
    for (;;) {
        const int32_t sender = pairs.Find("4");
        if (sender < 0) return;
        const std::optional<ContactRecord> from = SenderAt(pairs, "4", sender);
        if (!from) {
            pairs.Remove(sender);
            const int32_t text = pairs.Find("14");
            if (text >= 0) pairs.Remove(text);
            continue;
        }
        pairs.Remove(sender);
        MessageRecord message(*from);
        const int32_t text = pairs.Find("14");
        if (text < 0) return;
        message.SetText(StripYahooMarkup(pairs.Value(text)));
        pairs.Remove(text);
        // An offline message carries the time it was sent (key 15, seconds since 1970 UTC)
        // before the next message's sender.
        const int32_t stamp = pairs.Find("15");
        const int32_t next = pairs.Find("4");
        if (stamp >= 0 && (next < 0 || stamp < next)) {
            if (const std::optional<int64_t> seconds = SecondsText(pairs.Value(stamp))) {
                const TimeStamp sent = platform::LocalTimeOfUnixSeconds(*seconds);
                if (sent.year != 0) message.time = sent;
            }
            pairs.Remove(stamp);
        }
        message.code = ImEvent::Message;
        host().Notify(message);
    }
}

// Gives a copy of the known contact, or a temporary record for a stranger, which is not added to
// contacts_. The index must be that of the first remaining pair with this key, because the contact
// lookup searches by key while the rest reads by index.
std::optional<ContactRecord> YahooSession::SenderAt(YmsgPairList& pairs, StrView8 key,
                                                    int32_t index) {
    if (const ContactRecord* known = ContactNamedBy(pairs, key)) return *known;
    ContactRecord from(kYahoo);
    // A sender id that does not fit would start a conversation with someone else.
    if (pairs.Value(index).Length() > from.id.Capacity()) {
        LogRefusedIdentifier(host(), kYahoo, "Yahoo sender id", pairs.Value(index).Length());
        return std::nullopt;
    }
    from.id = pairs.Value(index);
    from.id.LowerAscii();
    from.name = from.id;
    return from;
}

void YahooSession::HandleNotify(YmsgPairList& pairs) {
    const int32_t sender = pairs.Find("4");
    if (sender < 0 || !pairs.ValueOf("49").EqualsNoCase("TYPING")) return;
    const std::optional<ContactRecord> from = SenderAt(pairs, "4", sender);
    if (!from) return;
    MessageRecord typing(*from);
    typing.chat_state = pairs.ValueOf("13") == "1" ? kChatStateComposing : kChatStateActive;
    typing.code = ImEvent::Typing;
    host().Notify(typing);
}

void YahooSession::HandleContactNotice(const YmsgHeader& header, YmsgPairList& pairs) {
    const int32_t other = pairs.Find("3");
    if (other < 0) return;
    ContactRecord contact(kYahoo);
    if (pairs.Value(other).Length() > contact.id.Capacity()) {
        LogRefusedIdentifier(host(), kYahoo, "Yahoo contact id", pairs.Value(other).Length());
        return;
    }
    contact.id = pairs.Value(other);
    contact.id.LowerAscii();
    contact.name = contact.id;
    if (header.status == kNoticeAuthorisationRequest)
        RaiseContact(contact, ImEvent::AuthorisationRequest);
    else if (header.status == kNoticeRemoved)
        RaiseContact(contact, ImEvent::ContactRemoved);
}

void YahooSession::HandleAddResult(YmsgPairList& pairs) {
    const ContactRecord* contact = ContactNamedBy(pairs, "7");
    if (contact == nullptr) return;
    const int32_t result = pairs.Find("66");
    const StrView8 value = pairs.Value(result);
    if (result < 0 || value.Equals("0"))
        RaiseContact(*contact, ImEvent::ContactAdded);
    else if (value.Equals("3"))
        RaiseContact(*contact, ImEvent::AuthorisationWithdrawnNotFound);
    else if (value.Equals("1"))
        RaiseContact(*contact, ImEvent::ServerListError);
}

void YahooSession::HandleRemoveResult(YmsgPairList& pairs) {
    const ContactRecord* contact = ContactNamedBy(pairs, "7");
    if (contact == nullptr) return;
    RaiseContact(*contact, ImEvent::ContactRemoved);
    const decltype(ContactRecord::id) id(contact->id);
    contacts_.Remove(id);
}

}  // namespace quillo
