// The HTML display a message view drives; the Qt chat window implements it. Operations follow
// the display's life: clear it, add HTML source, end the source (the display lays it out), and
// scroll.
#pragma once

#include "core/text/str.h"

namespace quillo {

class DisplayControl {
  public:
    virtual ~DisplayControl() = default;

    // Forgets everything shown.
    virtual void ClearContent() = 0;
    // Adds HTML source after what has been added since the last ClearContent.
    virtual void AddHtml(StrView16 html) = 0;
    // No more source for now: the display may lay out what it has.
    virtual void EndOfSource() = 0;
    virtual void ScrollToBottom() = 0;
    virtual void ScrollPage(bool up) = 0;

    // A display that can show more HTML after what it already shows, without parsing that
    // again, does so here and returns true. tail is what the view appended after the document
    // the display shows now; the HTML is a sequence of whole elements, so the tail stands on
    // its own. Returning false (the default) makes the view clear the display and hand it the
    // whole document instead.
    virtual bool AppendHtml(StrView16 tail) {
        (void)tail;
        return false;
    }
};

}  // namespace quillo
