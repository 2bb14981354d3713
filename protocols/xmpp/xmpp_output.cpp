/*
 * Assembles outgoing stanzas in one growing buffer. Put copies the literal parts of a template
 * through AppendRaw and its values through AppendEscaped, which itself writes with AppendRaw, so
 * room is checked and failure recorded in one place. After a failure, appends are refused until
 * Clear. CutForEscaping measures text with the same escape rules.
 */
#include "protocols/xmpp/xmpp_output.h"

#include <openssl/crypto.h>

#include <cmath>

#include "protocols/xmpp/xmpp_text.h"

namespace quillo::xmpp {
namespace {

// What a byte becomes in escaped text: an entity, itself (null), or nothing (the control
// characters that XML 1.0 does not allow anywhere; a server ends the stream on them).
struct Escape {
    StrView8 entity;
    bool dropped = false;
};

Escape EscapeOf(char c) {
    switch (c) {
        case '"':
            return {"&quot;"};
        case '&':
            return {"&amp;"};
        case '\'':
            return {"&apos;"};
        case '<':
            return {"&lt;"};
        case '>':
            return {"&gt;"};
        case '\t':
        case '\n':
        case '\r':
            return {};
        default:
            // The cast keeps UTF-8 bytes from 0x80 up from counting as control characters where
            // char is signed.
            return {{}, static_cast<unsigned char>(c) < 0x20};
    }
}

bool IsPlain(const Escape& e) { return e.entity.IsEmpty() && !e.dropped; }

int32_t EscapedSize(char c) {
    const Escape e = EscapeOf(c);
    return e.dropped ? 0 : (e.entity.IsEmpty() ? 1 : e.entity.Length());
}

}  // namespace

void XmppOutput::Clear() {
    out_.Zero();
    failed_ = false;
}

void XmppOutput::Wipe() {
    // Covers the whole capacity, not just the current length. OPENSSL_cleanse is used because a
    // compiler may drop a plain memset.
    OPENSSL_cleanse(out_.MutableData(), static_cast<size_t>(out_.Capacity()));
    Clear();
}

bool XmppOutput::Put(StrView8 format, std::initializer_list<StrView8> values) {
    const StrView8* value = values.begin();
    int32_t literal_start = 0;
    for (int32_t i = 0; i + 1 < format.Length(); ++i) {
        if (format.CharAt(i) != '%' || format.CharAt(i + 1) != 'S') continue;
        if (!AppendRaw(format.Mid(literal_start, i - literal_start))) return false;
        // When the values run out, a remaining placeholder is replaced by nothing.
        if (value != values.end() && !AppendEscaped(*value++)) return false;
        literal_start = i + 2;
        ++i;
    }
    return AppendRaw(format.From(literal_start));
}

bool XmppOutput::AppendEscaped(StrView8 text) {
    int32_t run_start = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const Escape e = EscapeOf(text.CharAt(i));
        if (IsPlain(e)) continue;
        // Writes the run of plain bytes before this one, then its entity. A dropped byte has an
        // empty entity, so it simply disappears between two runs.
        if (!AppendRaw(text.Mid(run_start, i - run_start)) || !AppendRaw(e.entity)) return false;
        run_start = i + 1;
    }
    return AppendRaw(text.From(run_start));
}

bool XmppOutput::AppendRaw(StrView8 piece) {
    if (failed_) return false;
    if (piece.Length() > out_.Free() && !MakeRoom(piece.Length())) {
        failed_ = true;
        return false;
    }
    return out_.Append(piece);
}

bool XmppOutput::MakeRoom(int32_t bytes) {
    // capacity - trunc(capacity * -0.05), step after step, until the piece fits.
    int64_t capacity = out_.Capacity();
    const int64_t needed = static_cast<int64_t>(out_.Length()) + bytes;
    while (capacity < needed) {
        const auto step = static_cast<int64_t>(std::trunc(static_cast<double>(capacity) * -0.05));
        // From 1500 the step is -75, giving 1575. Below 20 the step truncates to zero, and adding
        // one byte instead keeps the loop from running forever.
        capacity = step != 0 ? capacity - step : capacity + 1;
        if (capacity > kMaxCapacity) return false;
    }
    return out_.Realloc(static_cast<int32_t>(capacity));
}

StrView8 CutForEscaping(StrView8 text, int32_t max_bytes) {
    int32_t used = 0;
    int32_t end = 0;
    while (end < text.Length()) {
        const int32_t size = EscapedSize(text.CharAt(end));
        // With max_bytes 6, "a&b" stops after "a&": 1 byte plus 5 for the entity, and "b" would
        // make 7.
        if (used + size > max_bytes) break;
        used += size;
        ++end;
    }
    // The loop counts single bytes and can stop inside a multi-byte character, so Utf8Prefix
    // settles the final cut.
    return Utf8Prefix(text, end);
}

}  // namespace quillo::xmpp
