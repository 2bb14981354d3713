// How a conversation line is written into a message view: a contact's line starts with a bold
// italic header "Name (hh:mm): " in red (the user's own lines in blue) followed by the text in
// black; a notice is all pink, bold and italic. A line of an earlier day has its date before the
// time ("Name (2026-12-23 09:05): "); the separator after the kept lines is a grey rule. An own
// line that failed ends with a cross and why, in the notices' colour; one the outbox keeps ends
// with a clock face and that it waits, in grey.
#pragma once

#include <QString>

#include "presentation/color_ref.h"
#include "presentation/message_view.h"
#include "ui/chat/conversation.h"

namespace quillo::ui {

inline constexpr ColorRef kOwnHeaderColour = 0x00FF0000;      // blue
inline constexpr ColorRef kContactHeaderColour = 0x000000FF;  // red
inline constexpr ColorRef kNoticeColour = 0x00FF64FF;         // pink
inline constexpr ColorRef kTextColour = 0x00000000;
inline constexpr ColorRef kSeparatorColour = 0x00A0A0A0;  // grey
inline constexpr ColorRef kQueuedColour = 0x00808080;     // darker grey
// The clock face after a queued line's text, followed by its note (that it waits).
inline constexpr char16_t kQueuedMark = u'\u25F7';

// "Name (hh:mm): " with hour and minute in two digits each.
QString LineHeader(const ConversationLine& line);

// Appends the line; refresh_now shows it at once.
void RenderLine(MessageView& view, const ConversationLine& line, bool refresh_now);

}  // namespace quillo::ui
