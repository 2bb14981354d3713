/*
 * Finds the conversation line under the pointer and builds the menu for it. LineAtPoint turns a
 * viewport point into a paragraph number and checks that paragraph against the stored line,
 * LineCommands picks the commands from the line's kind and delivery state, and
 * MakeConversationMenu adds them to the display's standard menu and hands the chosen number to
 * run.
 */
#include "ui/chat/chat_line_menu.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <utility>

#include "lang/resource_ids.h"
#include "ui/chat/conversation_renderer.h"
#include "ui/common/ui_text.h"

namespace quillo::ui {

namespace {

// Added to a viewport point, this gives the document point: with the view scrolled down by 200, a
// pointer at y 30 is at y 230 of the document.
QPoint ScrollOffset(const HtmlDisplay& display) {
    return {display.horizontalScrollBar()->value(), display.verticalScrollBar()->value()};
}

}  // namespace

const ConversationLine* LineAtPoint(const HtmlDisplay& display,
                                    const std::vector<ConversationLine>& lines, size_t shown,
                                    QPoint position) {
    const QTextBlock block = display.cursorForPosition(position).block();
    if (!block.isValid() || block.blockNumber() < 0) return nullptr;
    const auto number = static_cast<size_t>(block.blockNumber());
    // Both limits count: lines may already hold arrivals beyond the shown ones.
    if (number >= shown || number >= lines.size()) return nullptr;
    // Below the last line the nearest paragraph is no line under the pointer.
    const QRectF area = display.document()->documentLayout()->blockBoundingRect(block);
    const double y = position.y() + ScrollOffset(display).y();
    if (y < area.top() || y >= area.bottom()) return nullptr;
    const ConversationLine& line = lines[number];
    // Separators and notices get by without the header check, since LineCommands offers nothing
    // for them.
    if (line.kind == LineKind::kSeparator || line.kind == LineKind::kNotice) return &line;
    return block.text().startsWith(LineHeader(line)) ? &line : nullptr;
}

std::vector<uint32_t> LineCommands(const ConversationLine& line) {
    if (line.kind != LineKind::kOwn) return {};
    if (line.delivery == Delivery::kQueued && line.outbox_id != 0) return {res::kCmdCancelQueued};
    if (line.delivery == Delivery::kNotDelivered && !line.sent_again) return {res::kCmdSendAgain};
    return {};
}

std::unique_ptr<QMenu> MakeConversationMenu(HtmlDisplay& display, QPoint position,
                                            const ConversationLine* line,
                                            const lang::ResourceLibrary& library,
                                            std::function<void(uint32_t command)> run) {
    std::unique_ptr<QMenu> menu(
        display.createStandardContextMenu(position + ScrollOffset(display)));
    const std::vector<uint32_t> commands =
        line != nullptr ? LineCommands(*line) : std::vector<uint32_t>();
    if (commands.empty()) return menu;
    menu->addSeparator();
    // The actions share one run and keep only their command number. No pointer to line stays
    // behind, so the conversation may change while the menu is open.
    auto shared_run = std::make_shared<std::function<void(uint32_t)>>(std::move(run));
    for (const uint32_t command : commands) {
        const uint32_t text =
            command == res::kCmdCancelQueued ? res::kStrCancelQueued : res::kStrSendAgain;
        QAction* action = menu->addAction(LibraryText(library, text));  // owned by the menu
        action->setData(command);
        QObject::connect(action, &QAction::triggered, menu.get(),
                         [shared_run, command] { (*shared_run)(command); });
    }
    return menu;
}

}  // namespace quillo::ui
