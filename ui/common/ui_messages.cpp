/*
 * Turns texts into boxes by two routes: a plain message is packed into a record for the session
 * manager and its box appears once Present is called for it, while a question goes straight to the
 * presenter and blocks its caller until it is answered.
 */
#include "ui/common/ui_messages.h"

#include <QByteArray>

#include "core/model/message_record.h"
#include "core/session/event_codes.h"
#include "lang/resource_ids.h"
#include "ui/common/ui_text.h"

namespace quillo::ui {

void UiMessages::Show(uint32_t string_id, platform::MessageIcon icon) {
    ShowText(LibraryText(library_, string_id), icon);
}

void UiMessages::ShowText(const QString& text, platform::MessageIcon icon) {
    MessageRecord message;
    message.code = ImEvent::ServiceText;
    message.icon = static_cast<int32_t>(icon);
    // The length passed on counts UTF-8 bytes, not characters: a lone "é" is one QChar but two
    // bytes.
    const QByteArray bytes = text.toUtf8();
    message.SetText(StrView8(bytes.constData(), static_cast<int32_t>(bytes.size())));
    manager_.Notify(message);
}

platform::MessageAnswer UiMessages::Ask(const QString& text) {
    return presenter_.Present(text, Caption(), platform::MessageIcon::kQuestion,
                              platform::MessageButtons::kYesNo);
}

void UiMessages::Present(const QString& text, platform::MessageIcon icon) {
    presenter_.Present(text, Caption(), icon, platform::MessageButtons::kOk);
}

QString UiMessages::Caption() const { return LibraryText(library_, res::kStrTitle); }

}  // namespace quillo::ui
