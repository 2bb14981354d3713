// The scripted OSCAR service: changes of the server-side list and authorisation between accounts.
#include "core/bytes/byte_reader.h"
#include "tests/peers/oscar_peer.h"
#include "tests/peers/oscar_peer_frames.h"

namespace quillo::peers {
namespace {

using namespace oscar;  // NOLINT(google-build-using-namespace)

// Only the presence of this TLV is tested here; its value is never read.
constexpr uint16_t kTlvAwaiting = 0x0066;
// The block of optional TLVs that the service puts before the payload of its notices.
const std::string kNoticeBlock = Tlv(0x0001, U16(0x0001));

}  // namespace

// Applies the items of one change in the order they stand and answers them with a single reply,
// one u16 result per item. An item that does not parse ends the loop, but the changes before it
// stay applied and their results are still sent.
void OscarPeer::Client::OnListChange(uint16_t subtype, const std::string& body) {
    Account* account = peer_.Find(login_);
    if (account == nullptr) return;
    std::string results;
    // Told once the results are out, so that the client knows the contact when its presence comes.
    struct Consequence {
        std::string name;
        bool watched_before;
        bool tell_added;
    };
    std::vector<Consequence> consequences;
    // Items begin after the SNAC header: family, subtype and flags of two bytes each, then the
    // four-byte request id.
    size_t at = 10;
    while (at < body.size()) {
        const auto item = OscarPeerList::ParseItem(body, at);
        if (!item) {
            peer_.Fail("list change with an item that does not fit");
            break;
        }
        // Five u16 fields make the fixed 10 bytes, so a name of 3 and data of 4 bytes advance by
        // 17.
        at += 10 + item->name.size() + item->data.size();
        const std::string name = NormaliseName(item->name);
        const bool contact = item->type == OscarPeerList::kContact;
        // Must be read before the list changes below, because StartedWatching needs the state from
        // before the change.
        const bool watched_before = contact && peer_.Watches(*this, name);
        uint16_t result = OscarPeerList::kOk;
        if (subtype == 0x08) {
            const Account* target = contact ? peer_.Find(name) : nullptr;
            // A name without an account needs no authorisation, so such a contact can still be
            // added.
            result = account->list.Add(*item, target != nullptr && target->needs_authorisation);
        } else if (subtype == 0x09) {
            result = account->list.Update(*item);
        } else {
            result = account->list.Delete(*item);
        }
        results += U16(result);
        peer_.list_results_.push_back(result);
        // Groups, other items and refused changes get their result code and nothing more.
        if (!contact || result != OscarPeerList::kOk) continue;
        const bool awaiting = ReadTlvs(item->data, 0).count(kTlvAwaiting) != 0;
        consequences.push_back({name, watched_before, subtype == 0x08 && !awaiting});
    }
    // The request id at offset 6 is echoed so that the client can match the results to its change.
    Send(2, SnacBody(0x13, 0x0E, results, ByteReader(body).U32Be(6).value_or(0)));
    for (const Consequence& c : consequences) {
        peer_.StartedWatching(*this, c.watched_before, c.name);
        Client* added = c.tell_added ? peer_.Online(c.name) : nullptr;
        if (added != nullptr)
            added->Send(2, SnacBodyWithTlvBlock(0x13, 0x1C, kNoticeBlock,
                                                ShortString(peer_.ScreenName(login_))));
    }
}

void OscarPeer::Client::OnAuthorisationRequest(const std::string& body) {
    const ByteReader r(body);
    const uint8_t length = r.U8(10).value_or(0);
    const auto name = r.Text(11, length);
    // The name starts at 11, after the header and its length byte; with a name of 6 bytes the
    // reason's length is at 17 and its text at 19.
    const auto reason_length = r.U16Be(11u + length);
    const auto reason = reason_length ? r.Text(13u + length, *reason_length) : std::nullopt;
    if (!name || !reason) return peer_.Fail("authorisation request that does not fit");
    // A request to an account that is not online is dropped: it is neither queued nor recorded as
    // a failure.
    if (Client* target = peer_.Online(NormaliseName(*name))) {
        target->Send(
            2, SnacBodyWithTlvBlock(0x13, 0x19, kNoticeBlock,
                                    ShortString(peer_.ScreenName(login_)) + U16(*reason_length) +
                                        std::string(*reason) + U16(0)));
    }
}

void OscarPeer::Client::OnAuthorisationAnswer(const std::string& body) {
    const ByteReader r(body);
    const uint8_t length = r.U8(10).value_or(0);
    const auto name = r.Text(11, length);
    const auto granted = r.U8(11u + length);
    if (!name || !granted) return peer_.Fail("authorisation answer that does not fit");
    const std::string requester = NormaliseName(*name);
    Client* asking = peer_.Online(requester);
    // Only the value 1 changes the requester's list, and it does so even while the requester is
    // offline. Any other value is just passed on.
    if (*granted == 1) {
        // Read before Authorised removes the awaiting mark, or the contact would already seem
        // watched.
        const bool watched_before = asking != nullptr && peer_.Watches(*asking, login_);
        if (OscarPeerList* list = peer_.ListOf(requester)) list->Authorised(login_);
        if (asking != nullptr) peer_.StartedWatching(*asking, watched_before, login_);
    }
    if (asking != nullptr)
        asking->Send(
            2, SnacBody(0x13, 0x1B, ShortString(peer_.ScreenName(login_)) + U8(*granted) + U16(0)));
}

}  // namespace quillo::peers
