/*
 * Splits the list text into groups and contacts as packets arrive, and reports a name to the sink
 * once its end is seen. Feed switches between reading a group name and reading contact ids;
 * unfinished names wait in the members for the next call. The pieces "Friends:ali" and "ce,bob\n"
 * thus give alice and bob under Friends.
 */
#include "protocols/yahoo/yahoo_buddy_list.h"

namespace quillo {
namespace {

int32_t FindNameEnd(StrView8 text, int32_t from) {
    for (int32_t i = from; i < text.Length(); ++i) {
        const char c = text.Data()[i];
        if (c == ',' || c == '\n') return i;
    }
    return -1;
}

// Appends a piece of a name; once it no longer fits only its length is counted.
void AppendPiece(EditStr8& name, int32_t& overflow, StrView8 piece) {
    if (overflow == 0 && name.Append(piece)) return;
    // Counting starts from the bytes already held, which a failed Append must leave as they were:
    // 45 held plus a piece of 10 give 55.
    if (overflow == 0) overflow = name.Length();
    overflow += piece.Length();
}

}  // namespace

void YahooBuddyListParser::Feed(StrView8 text, YahooBuddyListSink& sink) {
    int32_t p = 0;
    for (;;) {
        if (reading_group_) {
            const int32_t colon = text.FindCharFrom(p, ':');
            // A name cut by the end of the packet is continued by the next one.
            if (colon < 0) {
                AppendPiece(group_, group_overflow_, text.From(p));
                return;
            }
            AppendPiece(group_, group_overflow_, text.Mid(p, colon - p));
            if (group_overflow_ > 0) {
                sink.OnListRefused("Yahoo group name", group_overflow_);
                group_.Zero();
            } else {
                sink.OnListGroup(group_);
            }
            p = colon + 1;
            reading_group_ = false;
            continue;
        }
        // Tested right after a name ends, so a newline in the packet's last byte still sets the
        // state for the next packet, where p starts at 0 and cannot look back.
        if (p > 0 && text.CharAt(p - 1) == '\n') {
            group_.Zero();
            group_overflow_ = 0;
            reading_group_ = true;
            continue;
        }
        const int32_t end = FindNameEnd(text, p);
        if (end < 0) {
            AppendPiece(carry_, carry_overflow_, text.From(p));
            return;
        }
        AppendPiece(carry_, carry_overflow_, text.Mid(p, end - p));
        carry_.LowerAscii();
        if (carry_overflow_ > 0)
            sink.OnListRefused("Yahoo contact id", carry_overflow_);
        else if (!carry_.IsEmpty())
            sink.OnListContact(carry_, group_);
        carry_.Zero();
        carry_overflow_ = 0;
        p = end + 1;
    }
}

}  // namespace quillo
