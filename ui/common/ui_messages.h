// The user interface's messages. Every one is a box captioned with string 40122. Plain messages
// travel as event ServiceText through the session manager, which hands them straight back to the
// event sink; the sink shows them with Present. Questions are shown directly, as they need an
// answer.
#pragma once

#include <QString>
#include <cstdint>

#include "core/session_manager/session_manager.h"
#include "lang/resource_library.h"
#include "platform/qt/message_box.h"
#include "ui/common/message_presenter.h"

namespace quillo::ui {

class UiMessages {
  public:
    UiMessages(const lang::ResourceLibrary& library, SessionManager& manager,
               MessagePresenter& presenter)
        : library_(library), manager_(manager), presenter_(presenter) {}
    UiMessages(const UiMessages&) = delete;
    UiMessages& operator=(const UiMessages&) = delete;

    // String id of the language library as a message.
    void Show(uint32_t string_id, platform::MessageIcon icon);
    // A composed text as a message (event ServiceText with the text and the icon's number).
    void ShowText(const QString& text, platform::MessageIcon icon);
    // A Yes/No question with the question icon.
    platform::MessageAnswer Ask(const QString& text);

    // The event sink's side of event ServiceText: the box itself.
    void Present(const QString& text, platform::MessageIcon icon);

    const lang::ResourceLibrary& Library() const { return library_; }

  private:
    QString Caption() const;

    const lang::ResourceLibrary& library_;
    SessionManager& manager_;
    MessagePresenter& presenter_;
};

}  // namespace quillo::ui
