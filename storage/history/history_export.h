// Export of one conversation or of all of them, as plain text or as an HTML page, and the
// reading of both forms back. Either form gives every text back exactly:
// - plain text: a heading line "== SERVICE: CONTACT (ACCOUNT) ==" opens each conversation; each
//   message is one line "[YYYY-MM-DD HH:MM:SS] << CONTACT: TEXT" (received), ">> ACCOUNT: TEXT"
//   (sent) or "-- TEXT" (notice); a line break inside the text continues on a line that starts
//   with a tab.
// - HTML: one element a message whose text span keeps line breaks (white-space: pre-wrap); the
//   characters HTML would change or read as markup are written as character references.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/history/history_database.h"
#include "storage/history/history_entry.h"

namespace quillo::history {

enum class ExportFormat { kPlainText, kHtml };

// The conversation of key, or every conversation (key null), in that form. False on a read
// error (out is then incomplete).
bool ExportHistory(HistoryDatabase& db, const ConversationKey* key, ExportFormat format,
                   std::string& out);

// One message as an export gives it back.
struct ExportedMessage {
    Direction direction = Direction::kIn;
    std::string text;
};

// The messages of an export in order; reading stops at the first line it does not understand.
std::vector<ExportedMessage> ReadExport(std::string_view exported, ExportFormat format);

}  // namespace quillo::history
