// The conversation's menu: the display's own items (copy, select all) and, on one of the user's
// lines, cancel for a queued message and send again for a failed one. The display draws each
// line of the conversation as a paragraph of its own, so the paragraph under the pointer names
// the line; it must also begin with that line's header, so that a display that has not caught
// up with its conversation offers nothing for a line it does not show.
#pragma once

#include <QMenu>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "lang/resource_library.h"
#include "ui/chat/conversation.h"
#include "ui/html_view/html_display.h"

namespace quillo::ui {

// The line of the first `shown` lines that the display shows at that point of its viewport;
// null when the point is on none of them.
const ConversationLine* LineAtPoint(const HtmlDisplay& display,
                                    const std::vector<ConversationLine>& lines, size_t shown,
                                    QPoint position);

// Commands 45200 (cancel) and 45201 (send again) that the line offers; none for most lines.
std::vector<uint32_t> LineCommands(const ConversationLine& line);

// The menu at that point: the display's items, then the line's commands (line may be null),
// each of which calls run with its number.
std::unique_ptr<QMenu> MakeConversationMenu(HtmlDisplay& display, QPoint position,
                                            const ConversationLine* line,
                                            const lang::ResourceLibrary& library,
                                            std::function<void(uint32_t command)> run);

}  // namespace quillo::ui
