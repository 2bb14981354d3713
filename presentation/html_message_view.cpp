#include "presentation/html_message_view.h"

namespace quillo {

bool HtmlMessageView::append(StrView16 text, ColorRef colour, int32_t protocol, bool refresh_now) {
    // A failed append leaves the document as it was, and a requested refresh still runs.
    const bool added =
        formatter_.AppendFragment(text, {colour, bold_, italic_}, protocol, document_);
    if (refresh_now) refresh();
    return added;
}

void HtmlMessageView::clear(bool also_control) {
    document_.Clear();
    if (also_control) {
        control_.EndOfSource();
        control_.ClearContent();
        shown_length_ = 0;
    } else {
        // Forces the next refresh to replace the display's content, since its old text is no
        // longer a beginning of the document.
        shown_length_ = kShownUnknown;
    }
}

void HtmlMessageView::refresh() {
    const StrView16 document = document_;
    const bool appended =
        shown_length_ != kShownUnknown && control_.AppendHtml(document.From(shown_length_));
    // Reached with the length unknown or when the display declines to append; either way it gets
    // the whole document afresh.
    if (!appended) {
        control_.ClearContent();
        control_.AddHtml(document);
    }
    shown_length_ = document.Length();
    control_.EndOfSource();
    control_.ScrollToBottom();
    scroll_pending_ = true;
}

void HtmlMessageView::LayoutDone() {
    if (!scroll_pending_) return;
    scroll_pending_ = false;
    control_.ScrollToBottom();
}

}  // namespace quillo
