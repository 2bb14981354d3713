// How a conversation line is written into a message view: a contact's line starts with a bold
// italic header "Name (h:m ): " in red (the user's own lines in blue) followed by the text in
// black; a notice is all pink, bold and italic. A line of an earlier day has its date before the
// time ("Name (2026-12-23 9:5 ): "); the separator after the kept lines is a grey rule.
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

// "Name (h:m ): " with hour and minute in decimal without leading zeros.
QString LineHeader(const ConversationLine& line);

// Appends the line; refresh_now shows it at once.
void RenderLine(MessageView& view, const ConversationLine& line, bool refresh_now);

}  // namespace quillo::ui
