/*
 * Turns a message's content into display text with QTextLayout format ranges, and maps the anchors
 * in those ranges back to rectangles once the text is laid out. build() first makes the plain
 * result, where one range colours the whole text and each link adds a range on top, and then lays
 * the rainbow over it. That order matters, because applyRainbow() merges what the earlier ranges
 * set.
 */
#include "ui/message/message_body_text.h"

#include "state/messages/emoji_text.h"
#include "state/messages/irc_format.h"
#include "state/messages/message_links.h"
#include "state/messages/rainbow_text.h"

void MessageBodyText::applyRainbow(const QString &text, QList<QTextLayout::FormatRange> &formats,
                                   const QList<quint32> &colours)
{
    if (colours.isEmpty())
        return;
    // A copy, because the loop appends to formats: the merge must see the ranges that were there
    // before, not the clusters coloured so far.
    const QList<QTextLayout::FormatRange> base = formats;
    int at = 0;
    qsizetype counter = 0;
    for (const QString &cluster : RainbowText::splitGraphemeClusters(text)) {
        QTextLayout::FormatRange r;
        r.start = at;
        r.length = int(cluster.size());
        // Over the link, plain and formatting ranges: only the colour changes.
        for (const QTextLayout::FormatRange &f : base) {
            if (f.start <= at && at < f.start + f.length)
                r.format.merge(f.format);
        }
        const QColor c = QColor::fromRgba(colours[counter % colours.size()]);
        r.format.setForeground(c);
        if (r.format.fontUnderline())
            r.format.setUnderlineColor(c);
        formats.append(r);
        // Positions count UTF-16 units and colours count clusters: an emoji of two units moves at
        // by 2 but counter by 1, so no colour is skipped.
        at += int(cluster.size());
        ++counter;
    }
}

MessageBodyText MessageBodyText::build(const QString &content, const QColor &base, bool isOwn,
                                       const QList<quint32> &rainbow)
{
    MessageBodyText out = buildPlain(content, base, isOwn);
    applyRainbow(out.text, out.formats, rainbow);
    return out;
}

MessageBodyText MessageBodyText::buildPlain(const QString &content, const QColor &base, bool isOwn)
{
    MessageBodyText out;
    const QString cleaned = IrcFormat::removeControlCharacters(content);
    // Searched in the cleaned text, so that start and length are offsets into the text that is
    // shown.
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
        // A link that cannot be opened keeps its look but gets no anchor, so
        // messageBodyLinkAreas() gives no rectangle for it.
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
            // In right-to-left text the end lies left of the start, hence the smaller x and the
            // absolute width below.
            const qreal x1 = line.cursorToX(a);
            const qreal x2 = line.cursorToX(b);
            areas.push_back({QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(),
                                    std::abs(x2 - x1), line.height()),
                             r.format.anchorHref()});
        }
    }
    return areas;
}
