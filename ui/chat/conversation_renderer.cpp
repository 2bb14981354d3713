/*
 * Writes one conversation line into a message view as a run of coloured pieces. Bold and italic
 * are state of the view, so they are switched on before the pieces that need them and off again
 * before returning. Only a line's last piece carries the newline and the caller's refresh_now, so
 * a line asks for at most one refresh.
 */
#include "ui/chat/conversation_renderer.h"

namespace quillo::ui {

namespace {

// The size counts UTF-16 units, so a character outside the basic plane counts as two.
void Append(MessageView& view, const QString& text, ColorRef colour, int32_t protocol,
            bool refresh_now) {
    view.append(StrView16(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<int32_t>(text.size())),
                colour, protocol, refresh_now);
}

}  // namespace

// Ann at 9:07 on 5 March 2024 gives "Ann (2024-03-05 09:07): " when dated, else "Ann (09:07): ".
QString LineHeader(const ConversationLine& line) {
    // One pass: a name holding "%2" stays as it is. Hours and minutes take two digits each.
    const QString date = line.dated ? QStringLiteral("%1-%2-%3 ")
                                          .arg(line.time.year, 4, 10, QChar(u'0'))
                                          .arg(line.time.month, 2, 10, QChar(u'0'))
                                          .arg(line.time.day, 2, 10, QChar(u'0'))
                                    : QString();
    return QStringLiteral("%1 (%2%3:%4): ")
        .arg(line.name, date, QStringLiteral("%1").arg(line.time.hour, 2, 10, QChar(u'0')),
             QStringLiteral("%1").arg(line.time.minute, 2, 10, QChar(u'0')));
}

void RenderLine(MessageView& view, const ConversationLine& line, bool refresh_now) {
    if (line.kind == LineKind::kSeparator) {
        Append(view, QString(24, QChar(0x2500)) + QChar(u'\n'), kSeparatorColour, line.protocol,
               refresh_now);
        return;
    }
    QString text = line.text;
    if (line.kind == LineKind::kOwn && line.delivery == Delivery::kDelivered) {
        text += QStringLiteral(" \u2713");
    }
    // A failed or queued line: its mark and note follow on the line itself.
    QString mark;
    // Stays in use for a failed line; a queued one replaces it below.
    ColorRef mark_colour = kNoticeColour;
    if (line.kind == LineKind::kOwn && line.delivery == Delivery::kNotDelivered) {
        mark = QStringLiteral("\u00A0\u2717 ");
    } else if (line.kind == LineKind::kOwn && line.delivery == Delivery::kQueued) {
        mark = QStringLiteral("\u00A0") + QChar(kQueuedMark) + QChar(u' ');
        mark_colour = kQueuedColour;
    }
    // With a mark, the newline has to wait until after the note: a queued "Hi" is written as
    // header, "Hi", then mark, note and newline.
    if (mark.isEmpty()) text += QChar(u'\n');
    view.setItalic(true);
    view.setBold(true);
    // A notice has no time, and its text stays bold and italic like its name; other lines drop
    // both after the header.
    if (line.kind == LineKind::kNotice) {
        Append(view, line.name, kNoticeColour, line.protocol, false);
        Append(view, text, kNoticeColour, line.protocol, refresh_now);
        view.setBold(false);
        view.setItalic(false);
        return;
    }
    const ColorRef header = line.kind == LineKind::kOwn ? kOwnHeaderColour : kContactHeaderColour;
    Append(view, LineHeader(line), header, line.protocol, false);
    view.setItalic(false);
    view.setBold(false);
    if (mark.isEmpty()) {
        Append(view, text, kTextColour, line.protocol, refresh_now);
        return;
    }
    Append(view, text, kTextColour, line.protocol, false);
    Append(view, mark + line.delivery_note + QChar(u'\n'), mark_colour, line.protocol, refresh_now);
}

}  // namespace quillo::ui
