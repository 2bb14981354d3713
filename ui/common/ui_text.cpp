/*
 * Turns library strings, service names and contact records into QString for display, and writes
 * QString back into the model's UTF-8 buffers of limited capacity. StatusName gets its texts
 * through LibraryText, DisplayName through FromUtf8.
 */
#include "ui/common/ui_text.h"

#include <QByteArray>
#include <algorithm>

#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"
#include "platform/qt/qt_text.h"

namespace quillo::ui {

QString LibraryText(const lang::ResourceLibrary& library, uint32_t id) {
    return platform::ToQString(library.String(id));
}

QString ServiceNameText(int32_t service) {
    return platform::ToQString(ServiceNameInErrors(service));
}

QString StatusName(const lang::ResourceLibrary& library, int32_t status) {
    switch (status) {
        case kStatusOffline:
            return LibraryText(library, res::kStrStatusOffline);
        case kStatusOnline:
            return LibraryText(library, res::kStrStatusOnline);
        case kStatusBusy:
            return LibraryText(library, res::kStrStatusBusy);
        case kStatusFreeForChat:
            return LibraryText(library, res::kStrStatusFreeForChat);
        case kStatusNotAvailable:
            return LibraryText(library, res::kStrStatusNotAvailable);
        case kStatusAway:
            return LibraryText(library, res::kStrStatusAway);
        case kStatusInvisible:
            return LibraryText(library, res::kStrStatusInvisible);
        default:
            return {};
    }
}

QString FromUtf8(StrView8 text) { return QString::fromUtf8(text.Data(), text.Length()); }

void AssignUtf8(const QString& text, EditStr8& out) {
    const QByteArray bytes = text.toUtf8();
    // Capacity counts bytes, not characters, so the cut can fall inside a character. Bytes of the
    // form 10xxxxxx continue one: with "é" (C3 A9) and capacity 1, bytes[1] is A9, so length drops
    // to 0 and out becomes empty. Reading bytes[length] stays in the array because it happens only
    // when length is below the size.
    int32_t length = static_cast<int32_t>(std::min<qsizetype>(bytes.size(), out.Capacity()));
    // A cut inside a character would leave half of it: back up to the start of that character.
    if (length < bytes.size()) {
        while (length > 0 && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80) --length;
    }
    out.Assign(bytes.constData(), length);
}

QString DisplayName(const ContactRecord& contact) {
    return FromUtf8(contact.name.IsEmpty() ? StrView8(contact.id) : StrView8(contact.name));
}

}  // namespace quillo::ui
