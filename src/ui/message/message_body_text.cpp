#include "ui/message/message_body_text.h"

#include "state/messages/emoji_text.h"
#include "state/messages/irc_format.h"
#include "state/messages/message_links.h"

MessageBodyText MessageBodyText::build(const QString &content, const QColor &base, bool isOwn)
{
    MessageBodyText out;
    const QString cleaned = IrcFormat::removeControlCharacters(content);
    const QList<MessageLinks::Link> links = MessageLinks::findMessageLinks(cleaned);
    QTextLayout::FormatRange all;
    all.start = 0;
    all.format.setForeground(base);
    if (links.isEmpty()) {
        out.text = EmojiText::emojiForDisplay(cleaned);
        all.length = int(out.text.size());
        out.formats.append(all);
        return out;
    }
    // With links the text stays as typed: no emoji pictures in link mode.
    out.text = cleaned;
    all.length = int(cleaned.size());
    out.formats.append(all);
    const QColor linkColour = QColor::fromRgba(isOwn ? 0xFF40C4FF : 0xFF2196F3);
    for (const MessageLinks::Link &l : links) {
        QTextLayout::FormatRange r;
        r.start = int(l.start);
        r.length = int(l.length);
        r.format.setForeground(linkColour);
        r.format.setFontUnderline(true);
        r.format.setUnderlineColor(linkColour);
        if (MessageLinks::isOpenableTarget(l.target)) {
            r.format.setAnchor(true);
            r.format.setAnchorHref(l.target);
        }
        out.formats.append(r);
        out.hasLinks = true;
    }
    return out;
}

std::vector<MessageBodyLinkArea> messageBodyLinkAreas(const QTextLayout &layout,
                                                      const QPointF &origin)
{
    std::vector<MessageBodyLinkArea> areas;
    for (const QTextLayout::FormatRange &r : layout.formats()) {
        if (!r.format.isAnchor() || r.format.anchorHref().isEmpty() || r.length <= 0)
            continue;
        const int end = r.start + r.length;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const int ls = line.textStart();
            const int le = ls + line.textLength();
            const int a = std::max(ls, r.start);
            const int b = std::min(le, end);
            if (a >= b)
                continue;
            const qreal x1 = line.cursorToX(a);
            const qreal x2 = line.cursorToX(b);
            areas.push_back({QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(),
                                    std::abs(x2 - x1), line.height()),
                             r.format.anchorHref()});
        }
    }
    return areas;
}
