// The conversation area of a chat window: the HTML display, a child of the window, with the
// message view that writes into it and owns the emoticon pictures the display asks for.
#pragma once

#include <QPointer>
#include <memory>

#include "presentation/html_message_view.h"
#include "ui/html_view/html_display.h"

class QWidget;

namespace quillo::ui {

class MessageArea {
  public:
    // The display starts at (0, 0) in parent, which must outlive nothing of this object: the
    // area removes its display when it goes.
    explicit MessageArea(QWidget& parent);
    ~MessageArea();
    MessageArea(const MessageArea&) = delete;
    MessageArea& operator=(const MessageArea&) = delete;

    HtmlMessageView& View() { return *view_; }
    // Null once the parent has destroyed the display.
    HtmlDisplay* Display() const { return display_.data(); }

    void Move(int x, int y, int width, int height);

  private:
    QPointer<HtmlDisplay> display_;  // owned by its Qt parent
    std::unique_ptr<HtmlMessageView> view_;
};

}  // namespace quillo::ui
