// The message view of a chat window: keeps the whole conversation as one HTML document that
// grows until it is cleared, and hands it to an HTML display. It owns the emoticon pictures the
// document's image tags name, and answers the display's requests for them.
#pragma once

#include <cstdint>

#include "core/text/str.h"
#include "presentation/display_control.h"
#include "presentation/emoticon_store.h"
#include "presentation/growing_text.h"
#include "presentation/message_formatter.h"
#include "presentation/message_view.h"

namespace quillo {

class HtmlMessageView final : public MessageView {
  public:
    explicit HtmlMessageView(DisplayControl& control) : control_(control) {}
    HtmlMessageView(const HtmlMessageView&) = delete;
    HtmlMessageView& operator=(const HtmlMessageView&) = delete;
    ~HtmlMessageView() override = default;

    bool append(StrView16 text, ColorRef colour, int32_t protocol, bool refresh_now) override;
    // also_control ends the display's source and clears it.
    void clear(bool also_control) override;
    // Clears the display, hands it the whole document (or, when the display can append, only
    // what it has not seen yet), ends the source and scrolls to the bottom; the view scrolls
    // once more when the display reports its layout done.
    void refresh() override;
    void setBold(bool on) override { bold_ = on; }
    void setItalic(bool on) override { italic_ = on; }

    // A page up for direction > 0, a page down otherwise.
    void scrollPage(int32_t direction) { control_.ScrollPage(direction > 0); }

    // The display calls this when it has laid out new text. After a refresh the view scrolls
    // to the bottom again then, because a scroll before the layout may stop short of the end.
    void LayoutDone();

    // The picture an image tag names (exact, case-sensitive), or null.
    const EmoticonPicture* FindImage(StrView16 name) const { return emoticons_.find(name); }

    StrView16 Document() const { return document_; }
    bool Bold() const { return bold_; }
    bool Italic() const { return italic_; }

  private:
    static constexpr int32_t kShownUnknown = -1;

    DisplayControl& control_;
    EmoticonStore emoticons_;
    MessageFormatter formatter_{emoticons_};
    GrowingText16 document_;
    bool bold_ = false;
    bool italic_ = false;
    bool scroll_pending_ = false;
    // How much of the document the display shows as its whole content: it starts empty, and a
    // clear that leaves the display alone makes its content something the document is not.
    int32_t shown_length_ = 0;
};

}  // namespace quillo
