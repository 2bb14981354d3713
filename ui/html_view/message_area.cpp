#include "ui/html_view/message_area.h"

#include <QWidget>

namespace quillo::ui {

MessageArea::MessageArea(QWidget& parent)
    : display_(new HtmlDisplay(&parent)), view_(std::make_unique<HtmlMessageView>(*display_)) {
    HtmlMessageView* view = view_.get();
    display_->SetImageSource([view](StrView16 name) { return view->FindImage(name); });
    display_->SetLayoutDoneHandler([view] { view->LayoutDone(); });
    display_->show();
}

MessageArea::~MessageArea() {
    // The display goes first: the view it calls back into goes right after.
    delete display_.data();
}

void MessageArea::Move(int x, int y, int width, int height) {
    if (display_) display_->setGeometry(x, y, width, height);
}

}  // namespace quillo::ui
