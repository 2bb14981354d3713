// Texts as the windows show them: strings of the language library, service names, contact
// names, and the conversions between the model's UTF-8 and Qt's strings.
#pragma once

#include <QString>
#include <cstdint>

#include "core/model/contact_record.h"
#include "core/text/str.h"
#include "lang/resource_library.h"

namespace quillo::ui {

// String id of the library; empty when the library lacks it.
QString LibraryText(const lang::ResourceLibrary& library, uint32_t id);

// The service's name as messages write it: "ICQ", "AOL", "MSN", "Yahoo!", "Jabber",
// "Google Talk", or "UNKNOWN".
QString ServiceNameText(int32_t service);

// A status code's name in the library's language ("Online", "Away", ...); empty for codes
// without one.
QString StatusName(const lang::ResourceLibrary& library, int32_t status);

QString FromUtf8(StrView8 text);
// Replaces out with the UTF-8 form of text, cut at a character boundary to out's capacity.
void AssignUtf8(const QString& text, EditStr8& out);

// The contact's name, or its id when the name is empty.
QString DisplayName(const ContactRecord& contact);

}  // namespace quillo::ui
