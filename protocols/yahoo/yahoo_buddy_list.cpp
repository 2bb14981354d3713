#include "protocols/yahoo/yahoo_buddy_list.h"

#include "protocols/yahoo/yahoo_text.h"

namespace quillo {
namespace {

int32_t FindNameEnd(StrView8 text, int32_t from) {
    for (int32_t i = from; i < text.Length(); ++i) {
        const char c = text.Data()[i];
        if (c == ',' || c == '\n') return i;
    }
    return -1;
}

}  // namespace

void YahooBuddyListParser::Feed(StrView8 text, YahooBuddyListSink& sink) {
    int32_t p = 0;
    for (;;) {
        if (reading_group_) {
            const int32_t colon = text.FindCharFrom(p, ':');
            // A name cut by the end of the packet is continued by the next one.
            if (colon < 0) {
                AppendCut(group_, text.From(p));
                return;
            }
            AppendCut(group_, text.Mid(p, colon - p));
            sink.OnListGroup(group_);
            p = colon + 1;
            reading_group_ = false;
            continue;
        }
        if (p > 0 && text.CharAt(p - 1) == '\n') {
            group_.Zero();
            reading_group_ = true;
            continue;
        }
        const int32_t end = FindNameEnd(text, p);
        if (end < 0) {
            AppendCut(carry_, text.From(p));
            return;
        }
        AppendCut(carry_, text.Mid(p, end - p));
        carry_.LowerAscii();
        if (!carry_.IsEmpty()) sink.OnListContact(carry_, group_);
        carry_.Zero();
        p = end + 1;
    }
}

}  // namespace quillo
