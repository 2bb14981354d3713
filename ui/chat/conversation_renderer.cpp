/*
 * Writes one conversation line into a message view as a few coloured appends. Bold and italic are
 * state kept in the view: they are switched on before a header or notice and off again afterwards,
 * so the next line, or a separator, which sets neither, starts plain. Only a line's last append
 * passes on the caller's refresh_now, so a line is not shown half written.
 */
#include "ui/chat/conversation_renderer.h"

namespace quillo::ui {

namespace {

void Append(MessageView& view, const QString& text, ColorRef colour, int32_t protocol,
            bool refresh_now) {
    // The pointer refers to the string's own buffer, which is only sure to last for this call.
    view.append(StrView16(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<int32_t>(text.size())),
                colour, protocol, refresh_now);
}

}  // namespace

QString LineHeader(const ConversationLine& line) {
    // One pass: a name holding "%2" stays as it is.
    const QString date = line.dated ? QStringLiteral("%1-%2-%3 ")
                                          .arg(line.time.year, 4, 10, QChar(u'0'))
                                          .arg(line.time.month, 2, 10, QChar(u'0'))
                                          .arg(line.time.day, 2, 10, QChar(u'0'))
                                    : QString();
    // A line from Ann dated 7 March 2026, 9:05, gives "Ann (2026-03-07 9:5 ): "; undated, "Ann
    // (9:5 ): ".
    return QStringLiteral("%1 (%2%3:%4 ): ")
        .arg(line.name, date, QString::number(line.time.hour), QString::number(line.time.minute));
}

void RenderLine(MessageView& view, const ConversationLine& line, bool refresh_now) {
    const QString text = line.text + QChar(u'\n');
    if (line.kind == LineKind::kSeparator) {
        Append(view, QString(24, QChar(0x2500)) + QChar(u'\n'), kSeparatorColour, line.protocol,
               refresh_now);
        return;
    }
    view.setItalic(true);
    view.setBold(true);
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
    Append(view, text, kTextColour, line.protocol, refresh_now);
}

}  // namespace quillo::ui
