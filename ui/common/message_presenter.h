// Where the messenger's message boxes appear. The program shows them as modal boxes without an
// owner; tests put a presenter of their own in its place.
#pragma once

#include <QString>

#include "platform/qt/message_box.h"

namespace quillo::ui {

class MessagePresenter {
  public:
    virtual ~MessagePresenter() = default;
    virtual platform::MessageAnswer Present(const QString& text, const QString& caption,
                                            platform::MessageIcon icon,
                                            platform::MessageButtons buttons) = 0;
};

// The program's presenter: a modal message box (it runs a nested event loop).
class BoxMessagePresenter final : public MessagePresenter {
  public:
    platform::MessageAnswer Present(const QString& text, const QString& caption,
                                    platform::MessageIcon icon,
                                    platform::MessageButtons buttons) override {
        return platform::ShowMessageBox(text, caption, icon, buttons);
    }
};

}  // namespace quillo::ui
