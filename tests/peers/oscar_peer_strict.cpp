/*
 * Checks one SNAC sent by a client against the layout for its family and subtype and returns the
 * first mismatch as text; an empty string means that it fits. CheckClientSnac reads the ten-byte
 * header, finds the pair in kLayouts and passes the remaining bytes to that row's checker. The
 * checkers share helpers that walk TLV blocks and length-prefixed strings, each giving the offset
 * after what it read or nothing when the bytes run out. No state is kept between calls, so the
 * order in which SNACs arrive is not judged here.
 */
#include "tests/peers/oscar_peer_strict.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>

#include "core/bytes/byte_reader.h"

namespace quillo::peers {
namespace {

using Tlvs = std::multimap<uint16_t, std::string>;

// The TLVs from offset to the end; none when one runs past the end.
std::optional<Tlvs> ExactTlvs(std::string_view bytes, size_t offset) {
    // A multimap keeps repeated types, which CheckBlock needs to report a TLV that appears twice.
    Tlvs tlvs;
    const ByteReader r(bytes);
    while (offset < bytes.size()) {
        // One to three bytes left after the last TLV are an error, while an offset exactly at the
        // end gives an empty set.
        if (!r.Has(offset, 4)) return std::nullopt;
        const uint16_t type = *r.U16Be(offset);
        const uint16_t length = *r.U16Be(offset + 2);
        const auto value = r.Text(offset + 4, length);
        if (!value) return std::nullopt;
        tlvs.emplace(type, std::string(*value));
        offset += 4u + length;
    }
    return tlvs;
}

bool Contains(std::initializer_list<uint16_t> types, uint16_t type) {
    for (uint16_t t : types)
        if (t == type) return true;
    return false;
}

// A TLV block: every TLV of an allowed type, each at most once, only those named may be empty.
std::string CheckBlock(std::string_view bytes, size_t offset,
                       std::initializer_list<uint16_t> allowed,
                       std::initializer_list<uint16_t> may_be_empty, Tlvs* out = nullptr) {
    // An empty block passes, so a checker that needs a certain TLV must look for it afterwards.
    const auto tlvs = ExactTlvs(bytes, offset);
    if (!tlvs) return "a TLV length runs past the end of the packet";
    for (const auto& [type, value] : *tlvs) {
        const std::string name = "TLV " + std::to_string(type);
        if (!Contains(allowed, type)) return name + " does not belong in this packet";
        if (tlvs->count(type) != 1) return name + " appears twice";
        if (value.empty() && !Contains(may_be_empty, type)) return name + " is empty";
    }
    // Filled only on success; callers return on a problem before they read it.
    if (out != nullptr) *out = *tlvs;
    return {};
}

std::string Expect(bool ok, const char* what) { return ok ? std::string() : std::string(what); }

// u8 length and bytes at offset; the offset after them, or none when they do not fit.
std::optional<size_t> SkipShortString(const ByteReader& r, size_t offset) {
    // The length is tested before it is used. A length byte of 3 at offset 10 gives 14.
    const auto length = r.U8(offset);
    if (!length || !r.Has(offset + 1, *length)) return std::nullopt;
    return offset + 1 + *length;
}

// Like SkipShortString with a big-endian u16 length: a length of 5 at offset 4 gives 11. A zero
// length is accepted.
std::optional<size_t> SkipLongString(const ByteReader& r, size_t offset) {
    const auto length = r.U16Be(offset);
    if (!length || !r.Has(offset + 2, *length)) return std::nullopt;
    return offset + 2 + *length;
}

std::string Empty(std::string_view p) { return Expect(p.empty(), "carries bytes it must not"); }

// The texts are worded to follow the SNAC's name, as in "SNAC (19, 5): holds 4 bytes, not 6".
std::string Size(std::string_view p, size_t n) {
    return p.size() == n ? std::string()
                         : "holds " + std::to_string(p.size()) + " bytes, not " + std::to_string(n);
}

// With a unit of 4, 12 bytes pass as three entries; 10 bytes and an empty payload are refused.
std::string Pairs(std::string_view p, size_t unit) {
    return Expect(!p.empty() && p.size() % unit == 0, "is not a whole list of entries");
}

std::string Status(std::string_view p) {
    Tlvs tlvs;
    std::string problem = CheckBlock(p, 0, {0x06, 0x08, 0x0C}, {}, &tlvs);
    if (!problem.empty()) return problem;
    // The count comes first because find would otherwise give the end iterator. CheckBlock has
    // ruled out repeats, so find yields the only TLV of that type.
    if (tlvs.count(0x06) == 0 || tlvs.find(0x06)->second.size() != 4)
        return "the status TLV 6 is missing or not 4 bytes";
    if (tlvs.count(0x08) != 0 && tlvs.find(0x08)->second.size() != 2) return "TLV 8 is not 2 bytes";
    if (tlvs.count(0x0C) != 0 && tlvs.find(0x0C)->second.size() != 37)
        return "the direct-connection TLV 12 is not 37 bytes";
    return {};
}

std::string Location(std::string_view p) {
    // Profile type and text, away type and text, capabilities. An empty away text clears it.
    Tlvs tlvs;
    std::string problem = CheckBlock(p, 0, {0x01, 0x02, 0x03, 0x04, 0x05}, {0x04}, &tlvs);
    if (!problem.empty()) return problem;
    if (tlvs.empty()) return "sets nothing";
    const auto text = tlvs.find(0x04);
    // TLV 3 and a non-empty TLV 4 must come together. An empty TLV 4 has to stand without TLV 3,
    // which the next test enforces.
    if (text != tlvs.end() && !text->second.empty() && tlvs.count(0x03) == 0)
        return "an away text without its character-set TLV 3";
    if (tlvs.count(0x03) != 0 && (text == tlvs.end() || text->second.empty()))
        return "a character-set TLV 3 without an away text";
    if (tlvs.count(0x02) != 0 && tlvs.count(0x01) == 0)
        return "a profile without its character-set TLV 1";
    // Empty capabilities were already refused by CheckBlock, so at least one whole entry remains;
    // 32 bytes are two.
    if (const auto caps = tlvs.find(0x05); caps != tlvs.end() && caps->second.size() % 16 != 0)
        return "capabilities that are not 16 bytes each";
    return {};
}

std::string AwayTextRequest(std::string_view p) {
    const ByteReader r(p);
    const auto end = SkipShortString(r, 2);
    // The order matters: p[2] is read only once end shows that the length byte exists. Type,
    // length byte and a six-letter name end at 9, which must be the payload's size.
    return Expect(r.Has(0, 2) && end && *end == p.size() && p[2] != 0,
                  "is not a request type and a name");
}

std::string ClientSideAdd(std::string_view p) {
    const ByteReader r(p);
    size_t at = 0;
    while (at < p.size()) {
        // Names stand back to back, each behind its own length byte, so every accepted one moves
        // the offset forward and the loop ends.
        const auto end = SkipShortString(r, at);
        if (!end || p[at] == 0) return "holds an empty or cut name";
        at = *end;
    }
    return Expect(!p.empty(), "names nobody");
}

// The fragments of a plain message's TLV 2: id, version, u16 length, data, covering it exactly.
std::string PlainText(std::string_view v) {
    const ByteReader r(v);
    size_t at = 0;
    int fragments = 0;
    while (at < v.size()) {
        // The length stands after the id and version bytes. For the text "hi" built by
        // PlainMessageTlv, the first fragment ends at 8 and the second, whose length of 6 includes
        // four character-set bytes, ends at 18.
        const auto length = r.U16Be(at + 2);
        if (!length || !r.Has(at + 4, *length)) return "a message fragment runs past its TLV";
        at += 4u + *length;
        ++fragments;
    }
    return Expect(fragments >= 2, "a message TLV without its fragments");
}

std::string Message(std::string_view p) {
    const ByteReader r(p);
    const auto channel = r.U16Be(8);
    // The recipient follows the 8-byte cookie and the u16 channel, hence offset 10.
    const auto tlvs_at = SkipShortString(r, 10);
    if (!channel || !tlvs_at) return "the cookie, channel or recipient does not fit";
    Tlvs tlvs;
    std::string problem = CheckBlock(p, *tlvs_at, {0x02, 0x03, 0x05, 0x06}, {0x03, 0x06}, &tlvs);
    if (!problem.empty()) return problem;
    if (*channel == 1) {
        if (tlvs.count(0x02) == 0) return "a plain message without its text TLV 2";
        return PlainText(tlvs.find(0x02)->second);
    }
    if (*channel != 2 || tlvs.count(0x05) == 0) return "a message on an unknown channel";
    const std::string& rendezvous = tlvs.find(0x05)->second;
    // The header is a u16 request type, an 8-byte cookie and a 16-byte capability, 26 bytes in
    // all; the nested TLVs start right after it.
    if (rendezvous.size() < 26) return "a rendezvous shorter than its header";
    return CheckBlock(rendezvous, 26, {0x0A, 0x0F, 0x2711}, {0x0F});
}

std::string Acknowledgement(std::string_view p) {
    const ByteReader r(p);
    const auto end = SkipShortString(r, 10);
    // Bytes beyond the u16 after the sender are accepted unread, whereas TypingNotification must
    // end there.
    return Expect(end && r.Has(*end, 2), "the cookie, channel or sender does not fit");
}

std::string TypingNotification(std::string_view p) {
    const ByteReader r(p);
    const auto end = SkipShortString(r, 10);
    if (!end || !r.Has(*end, 2)) return "the cookie, channel or recipient does not fit";
    // The u16 is known to fit here; the fallback value would fail the range test below.
    const uint16_t state = r.U16Be(*end).value_or(0xFFFF);
    return Expect(state <= 2 && p.size() == *end + 2, "a typing state other than 0, 1 or 2");
}

std::string ListItems(std::string_view p) {
    const ByteReader r(p);
    size_t at = 0;
    while (at < p.size()) {
        const auto fields = SkipLongString(r, at);
        if (!fields || !r.Has(*fields, 8)) return "an item's fields run past the end";
        // Three u16 fields follow the name, then the data length. With the name "ab" at 0, fields
        // is 4, the length stands at 10 and the TLVs start at 12.
        const auto data = SkipLongString(r, *fields + 6);
        if (!data) return "an item's data runs past the end";
        // The view is cut at this item's end but still starts at 0, so the offsets stay valid and
        // the TLV walk cannot run into the next item.
        std::string problem = CheckBlock(p.substr(0, *data), *fields + 8,
                                         {0x0066, 0x0131, 0x00C8, 0x00CA}, {0x0066, 0x00C8});
        if (!problem.empty()) return "an item: " + problem;
        at = *data;
    }
    return Expect(!p.empty(), "holds no item");
}

std::string AuthorisationRequest(std::string_view p) {
    const ByteReader r(p);
    const auto reason = SkipShortString(r, 0);
    // Here reason is the offset where the reason begins. The name "111111" puts it at 7, an empty
    // reason ends at 9, and the closing u16 makes 11 bytes.
    const auto end = reason ? SkipLongString(r, *reason) : std::nullopt;
    return Expect(end && *end + 2 == p.size(), "is not a name, a reason and a closing u16");
}

std::string AuthorisationAnswer(std::string_view p) {
    const ByteReader r(p);
    const auto flag = SkipShortString(r, 0);
    // The added 1 steps over the answer byte, whose value is not checked.
    const auto end = flag ? SkipLongString(r, *flag + 1) : std::nullopt;
    return Expect(end && *end + 2 == p.size(), "is not a name, an answer, a reason and a u16");
}

std::string IcqRequest(std::string_view p) {
    Tlvs tlvs;
    std::string problem = CheckBlock(p, 0, {0x01}, {}, &tlvs);
    if (!problem.empty()) return problem;
    const auto data = tlvs.find(0x01);
    if (data == tlvs.end()) return "no request TLV 1";
    // This length is little-endian, unlike the TLV's own, and does not count itself: a value of 8
    // needs 10 bytes of data. Data under two bytes gives no length and fails.
    const auto length = ByteReader(data->second).U16Le(0);
    return Expect(length && *length + 2u == data->second.size(),
                  "the request's own length does not match its TLV");
}

std::string ClientCheck(std::string_view p) {
    // The 18 bytes are a u16 length and the digest it announces.
    return Expect(p.size() == 18 && ByteReader(p).U16Be(0) == 16, "is not a 16-byte digest");
}

std::string KeyRequest(std::string_view p) {
    return CheckBlock(p, 0, {0x01, 0x4B, 0x5A}, {0x4B, 0x5A});
}

// Judges which TLVs appear, repeats and emptiness; whether a given TLV is present is not decided
// here.
std::string AolLogin(std::string_view p) {
    return CheckBlock(
        p, 0, {0x01, 0x25, 0x4C, 0x03, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x14, 0x0F, 0x0E, 0x4A},
        {0x4C});
}

// The check takes nothing but the payload, so a checker that needs a size gets a small wrapper
// that fixes it.
struct Layout {
    uint16_t family;
    uint16_t subtype;
    std::string (*check)(std::string_view payload);
};

std::string RateRequest(std::string_view p) { return Empty(p); }
std::string ListQuery(std::string_view p) { return Size(p, 6); }
std::string MessageParameters(std::string_view p) { return Size(p, 16); }
std::string IdleTime(std::string_view p) { return Size(p, 4); }
std::string Versions(std::string_view p) { return Pairs(p, 4); }
std::string ClientReady(std::string_view p) { return Pairs(p, 8); }
std::string RateAcknowledgement(std::string_view p) { return Pairs(p, 2); }

// Every SNAC a client sends, with its layout.
constexpr Layout kLayouts[] = {
    {0x01, 0x02, ClientReady},
    {0x01, 0x06, RateRequest},
    {0x01, 0x08, RateAcknowledgement},
    {0x01, 0x0E, Empty},
    {0x01, 0x11, IdleTime},
    {0x01, 0x17, Versions},
    {0x01, 0x1E, Status},
    {0x01, 0x20, ClientCheck},
    {0x02, 0x02, Empty},
    {0x02, 0x04, Location},
    {0x02, 0x05, AwayTextRequest},
    {0x03, 0x02, Empty},
    {0x03, 0x04, ClientSideAdd},
    {0x04, 0x02, MessageParameters},
    {0x04, 0x04, Empty},
    {0x04, 0x06, Message},
    {0x04, 0x0B, Acknowledgement},
    {0x04, 0x14, TypingNotification},
    {0x09, 0x02, Empty},
    {0x13, 0x02, Empty},
    {0x13, 0x05, ListQuery},
    {0x13, 0x07, Empty},
    {0x13, 0x08, ListItems},
    {0x13, 0x09, ListItems},
    {0x13, 0x0A, ListItems},
    {0x13, 0x11, Empty},
    {0x13, 0x12, Empty},
    {0x13, 0x18, AuthorisationRequest},
    {0x13, 0x1A, AuthorisationAnswer},
    {0x15, 0x02, IcqRequest},
    {0x17, 0x02, AolLogin},
    {0x17, 0x06, KeyRequest},
};

}  // namespace

std::string CheckClientSnac(std::string_view body) {
    const ByteReader r(body);
    // Makes the dereferences below and the later substr(10) valid.
    if (!r.Has(0, 10)) return "a SNAC shorter than its header";
    const uint16_t family = *r.U16Be(0);
    const uint16_t subtype = *r.U16Be(2);
    const std::string name =
        "SNAC (" + std::to_string(family) + ", " + std::to_string(subtype) + ")";
    if (*r.U16Be(4) != 0) return name + " with flags a client never sets";
    for (const Layout& layout : kLayouts) {
        if (layout.family != family || layout.subtype != subtype) continue;
        // A SNAC of just ten bytes gives an empty payload, which Empty accepts and Pairs refuses.
        const std::string problem = layout.check(body.substr(10));
        return problem.empty() ? problem : std::string(name).append(": ").append(problem);
    }
    // A pair without a row is itself a problem, so a new client packet needs an entry in kLayouts
    // before the service accepts it.
    return name + " is not a packet a client sends";
}

}  // namespace quillo::peers
