/*
 * Lays out a message body as one text plus parts (boxes, further texts, pictures, spinners, links)
 * placed relative to the body's corner. buildMarkdownBody parses the message and stacks its blocks
 * downwards, turning spans into a string with format ranges and leaving the shaping to the
 * caller's make function. The two append functions then add a preview card or a translated line
 * below whatever the body holds. They start from body.size and enlarge it, so the body must be
 * built first and the order of the appends is the order on screen.
 */
#include "ui/message/message_body_document.h"

#include "state/messages/code_highlight.h"
#include "state/messages/emoji_text.h"
#include "state/messages/irc_format.h"
#include "state/messages/link_preview_store.h"
#include "state/messages/markdown_body.h"
#include "state/messages/message_links.h"

#include <QFontMetricsF>
#include <cmath>

namespace {

using L = MessageRowLayout;
using MarkdownBody::Block;
using MarkdownBody::Span;

QColor linkColour(bool isOwn)
{
    return QColor::fromRgba(isOwn ? 0xFF40C4FF : 0xFF2196F3);
}

// The link look goes on top of the base format, so a bold or code span keeps its own look inside a
// link.
QTextCharFormat linkFormat(const QTextCharFormat &base, const QString &target, bool isOwn)
{
    QTextCharFormat f = base;
    f.setForeground(linkColour(isOwn));
    f.setFontUnderline(true);
    f.setUnderlineColor(linkColour(isOwn));
    f.setAnchor(true);
    f.setAnchorHref(target);
    return f;
}

// The spans of one block as a text and its format ranges.
void spansToText(const QList<Span> &spans, const MarkdownBodyStyle &style, const QFont &font,
                 const QColor &colour, bool italicAll, QString &text,
                 QList<QTextLayout::FormatRange> &ranges)
{
    const QColor codeBack = QColor::fromRgba(style.dark ? 0xFF424242 : 0xFFEEEEEE);
    // A font sized in points reports a pixel size of -1, so the floor of 1 keeps the size valid; a
    // 20 px font gives 18 px code.
    const int codePx = std::max(1, int(std::lround(font.pixelSize() * 0.9)));
    for (const Span &s : spans) {
        QTextCharFormat f;
        f.setForeground(colour);
        if (s.bold)
            f.setFontWeight(QFont::Bold);
        if (s.italic || italicAll)
            f.setFontItalic(true);
        if (s.strike)
            f.setFontStrikeOut(true);
        QString piece = s.text;
        if (s.code) {
            f.setFontFamilies({style.monospaceFamily});
            QFont codeFont = font;
            codeFont.setFamilies({style.monospaceFamily});
            codeFont.setPixelSize(codePx);
            f.setFont(codeFont, QTextCharFormat::FontPropertiesSpecifiedOnly);
            f.setBackground(codeBack);
            // setFont can overwrite the weight set above with the block font's own, so bold is
            // applied once more.
            if (s.bold)
                f.setFontWeight(QFont::Bold);
        }
        // An explicit link keeps its words as written: they are neither searched for addresses nor
        // turned into emoji.
        if (!s.link.isEmpty()) {
            QTextLayout::FormatRange r{int(text.size()), int(piece.size()),
                                       linkFormat(f, s.link, style.isOwn)};
            text += piece;
            ranges.append(r);
            continue;
        }
        // Code stays literal too, so an emoticon or address inside it is left alone.
        if (s.code) {
            ranges.append({int(text.size()), int(piece.size()), f});
            text += piece;
            continue;
        }
        // Plain words: emoticons and short names as emoji, bare addresses as links.
        const QList<MessageLinks::Link> links = MessageLinks::findMessageLinks(piece);
        if (links.isEmpty()) {
            // Replacing emoji can change the length, so it runs only where no link positions
            // depend on the piece, and before the range is measured.
            piece = EmojiText::emojiForDisplay(piece);
            ranges.append({int(text.size()), int(piece.size()), f});
            text += piece;
            continue;
        }
        // Copies the piece in slices, plain text and links by turns. A link at 4 with length 5 in
        // a piece of 13 gives the ranges 0-4, 4-9 and 9-13. This needs links in rising order
        // without overlap, and l.text as long as l.length, or a range would not match its words.
        qsizetype last = 0;
        for (const MessageLinks::Link &l : links) {
            const QString before = piece.mid(last, l.start - last);
            ranges.append({int(text.size()), int(before.size()), f});
            text += before;
            // A target that cannot be opened keeps the plain format, so it does not look like a
            // link.
            const QTextCharFormat lf =
                MessageLinks::isOpenableTarget(l.target) ? linkFormat(f, l.target, style.isOwn) : f;
            ranges.append({int(text.size()), int(l.length), lf});
            text += l.text;
            last = l.start + l.length;
        }
        const QString after = piece.mid(last);
        ranges.append({int(text.size()), int(after.size()), f});
        text += after;
    }
}

} // namespace

// y is the top of the next block and widest the furthest right edge so far; together they become
// the body's size. Blocks with text gather in placed, while decorations go straight into the
// parts.
MessageRowLayout::Text buildMarkdownBody(const QString &message, const MarkdownBodyStyle &style,
                                         qreal width, const MessageTextMaker &make)
{
    const QList<Block> blocks = MarkdownBody::parse(MarkdownBody::preparedText(message));
    const double f = style.factor;
    // The fallback serves a base font without a pixel size; heading sizes are scaled from this
    // value.
    const int basePx = style.base.pixelSize() > 0 ? style.base.pixelSize() : 15;
    auto parts = std::make_shared<L::BodyParts>();
    std::vector<L::Text> placed;
    qreal y = 0;
    qreal widest = 0;
    const qreal gap = 4 * f;

    for (const Block &b : blocks) {
        // The gap goes between blocks, not above the first. A rule leaves only a box behind, so
        // both lists are checked.
        if (!placed.empty() || !parts->boxes.empty())
            y += gap;
        if (b.kind == Block::Kind::rule) {
            L::Box line;
            // At factor 1 the line is 1 high, 3 below y, and the next block's y moves on by 7; the
            // line never gets thinner than 1.
            line.rect = QRectF(0, y + 3 * f, width, std::max(1.0, f));
            line.fill = QColor(style.text.red(), style.text.green(), style.text.blue(), 90);
            parts->boxes.push_back(line);
            y += 7 * f;
            continue;
        }
        if (b.kind == Block::Kind::code) {
            // A #212121 panel, margin 8 above and below, padding 12, the code on Dracula's
            // background inside it.
            const qreal margin = 8 * f;
            const qreal pad = 12 * f;
            QFont codeFont = style.base;
            codeFont.setFamilies({style.monospaceFamily});
            codeFont.setPixelSize(std::max(1, int(std::lround(12 * f))));
            QString code;
            QList<QTextLayout::FormatRange> ranges;
            for (const CodeHighlight::Run &run : CodeHighlight::highlight(b.language, b.code)) {
                QTextCharFormat cf;
                cf.setForeground(QColor::fromRgba(run.colour));
                if (run.bold)
                    cf.setFontWeight(QFont::Bold);
                ranges.append({int(code.size()), int(run.text.size()), cf});
                code += run.text;
            }
            // A code block without text still gets the height of one line, so its panel does not
            // collapse.
            if (code.isEmpty())
                code = QStringLiteral(" ");
            // The floor of 20 keeps a usable wrapping width when the row is narrower than the
            // padding.
            const qreal innerW = std::max<qreal>(20, width - pad * 2);
            L::Text t = make(code, codeFont, QColor::fromRgba(CodeHighlight::kPlain), innerW,
                             codeFont.pixelSize() * 1.45, ranges);
            // At factor 1 with y = 0 and code 40 high, the panel starts at 8 and is 40 + 24 = 64
            // high, and y ends at 8 + 64 + 8 = 80.
            const qreal top = y + margin;
            L::Box panel;
            panel.rect = QRectF(0, top, width, t.size.height() + pad * 2);
            panel.radius = 4;
            panel.fill = QColor::fromRgba(CodeHighlight::kBox);
            parts->boxes.push_back(panel);
            L::Box ground;
            ground.rect = QRectF(pad, top + pad, innerW, t.size.height());
            ground.radius = 2;
            ground.fill = QColor::fromRgba(CodeHighlight::kBackground);
            parts->boxes.push_back(ground);
            t.pos = QPointF(pad, top + pad);
            // The panel spans the full width however short its code is, so the body must be that
            // wide as well.
            widest = std::max(widest, width);
            y = top + panel.rect.height() + margin;
            placed.push_back(std::move(t));
            continue;
        }

        QFont font = style.base;
        QColor colour = style.text;
        bool italic = false;
        qreal indent = 0;
        QString text;
        QList<QTextLayout::FormatRange> ranges;
        if (b.kind == Block::Kind::heading) {
            // From a 15 px base, level 1 gives 22.5, rounded to 23; level 4 and deeper stay at 15
            // and differ by weight alone.
            const double scale = b.level == 1 ? 1.5 : b.level == 2 ? 1.3 : b.level == 3 ? 1.1 : 1.0;
            font.setPixelSize(std::max(1, int(std::lround(basePx * scale))));
            font.setWeight(QFont::Bold);
        }
        if (b.quoted) {
            italic = true;
            colour = linkColour(style.isOwn);
            // Indents add up: a quoted list item of level 2 at factor 1 starts at 12 + 32 = 44.
            indent += 12 * f;
        }
        if (b.kind == Block::Kind::listItem) {
            indent += 16 * f * b.level;
            QTextCharFormat mf;
            mf.setForeground(colour);
            // The marker must enter the text before the spans, whose ranges start at the text's
            // current length.
            ranges.append({0, int(b.marker.size()), mf});
            text += b.marker;
        }
        spansToText(b.spans, style, font, colour, italic, text, ranges);
        // A line break at the end would add an empty line under the block.
        if (text.endsWith(u'\n'))
            text.chop(1);
        const qreal w = std::max<qreal>(20, width - indent);
        L::Text t = make(text, font, colour, w, font.pixelSize() * 1.45, ranges);
        if (b.quoted) {
            L::Box bar;
            // The bar stands 12 units left of the text: at x = 0 for a quoted paragraph, at 16 for
            // a quoted list item of level 1.
            bar.rect = QRectF(indent - 12 * f, y, 3 * f, t.size.height());
            bar.fill = linkColour(style.isOwn);
            parts->boxes.push_back(bar);
        }
        t.pos = QPointF(indent, y);
        widest = std::max(widest, indent + t.size.width());
        // The height is read before t is moved into placed; after the move it could not be relied
        // on.
        y += t.size.height();
        placed.push_back(std::move(t));
    }

    if (placed.empty()) {
        L::Text t = make(QStringLiteral(" "), style.base, style.text, width, 0, {});
        return t;
    }
    // The first block is the text itself when it starts at the body's corner (a paragraph, a
    // heading); otherwise an empty line stands in and every block is a part.
    size_t firstPart = 1;
    L::Text first = placed.front();
    if (first.pos != QPointF()) {
        first = make(QString(), style.base, style.text, width, 0, {});
        firstPart = 0;
    }
    for (size_t i = firstPart; i < placed.size(); ++i)
        parts->texts.push_back(std::move(placed[i]));
    first.pos = QPointF();
    // The size covers the whole stack, not just the first text, and is rounded up so that
    // fractions are not cut off. Its height is where the append functions continue.
    first.size = QSizeF(std::ceil(widest), std::ceil(y));
    first.parts = std::move(parts);
    return first;
}

namespace {

// The text cut with an ellipsis so that it takes at most two lines of the width.
QString twoLines(const QString &text, const QFont &font, qreal width)
{
    const QFontMetricsF fm(font);
    // Lines break at words and leave room at their ends, so the limit is 1.8 widths rather than 2:
    // at width 200, text up to 360 long stays whole.
    if (fm.horizontalAdvance(text) <= width * 1.8)
        return text;
    return fm.elidedText(text, Qt::ElideRight, width * 1.8);
}

} // namespace

// Leaves the body untouched when the message has no link to preview or the store has no state for
// it. Otherwise it adds either a small loading card or the page's card, 8 units below the body.
void appendLinkPreviewCard(MessageRowLayout::Text &body, const QString &message,
                           LinkPreviewStore &previews, const LinkPreviewCardStyle &style,
                           qreal width, const MessageTextMaker &make)
{
    // Formatting codes are removed first so that they cannot become part of the address.
    const std::optional<QString> link =
        MessageLinks::previewLinkFor(IrcFormat::removeControlCharacters(message));
    if (!link)
        return;
    const LinkPreviewStore::Entry entry = previews.entry(*link);
    if (entry.status == LinkPreviewStore::Status::none)
        return;
    const double f = style.factor;
    // The parts are held by shared pointer, so a copy is extended and other holders of the old
    // parts see no change.
    auto parts =
        body.parts ? std::make_shared<L::BodyParts>(*body.parts) : std::make_shared<L::BodyParts>();
    const qreal cardW = std::min<qreal>(width, 400 * f);
    const qreal top = body.size.height() + 8 * f;
    const qreal pad = 12 * f;
    L::Box card;
    card.radius = 8;
    card.fill = style.surface;
    card.border = QPen(QColor(style.textSecondary.red(), style.textSecondary.green(),
                              style.textSecondary.blue(), 60),
                       1);
    qreal y = top;
    if (entry.status == LinkPreviewStore::Status::loading) {
        QFont small = style.base;
        L::Text t =
            make(QStringLiteral("Cargando preview..."), small, style.textSecondary, 0, 0, {});
        // The spinner is 0.8 of the text's height and centred on it: for text 20 high it measures
        // 16 and sits 2 lower.
        const qreal d = std::round(t.size.height() * 0.8);
        // The 2.6 pads are one at each side and 0.6 between spinner and text. At factor 1, text of
        // 100 by 20 gives 100 + 16 + 31.2 = 147.2 wide and 20 + 14.4 = 34.4 high, unless cardW is
        // smaller.
        card.rect = QRectF(0, top, std::min(cardW, t.size.width() + d + pad * 2.6),
                           t.size.height() + pad * 1.2);
        parts->spinners.push_back(
            {QRectF(pad, top + pad * 0.6 + (t.size.height() - d) / 2, d, d), style.textSecondary});
        t.pos = QPointF(pad + d + pad * 0.6, top + pad * 0.6);
        parts->boxes.push_back(card);
        parts->texts.push_back(std::move(t));
        y = card.rect.bottom();
    } else {
        const LinkPagePreview &p = entry.preview;
        // The height is known only once the contents are stacked, so the card goes in without a
        // rect and is found again by this index.
        const std::size_t cardIndex = parts->boxes.size();
        parts->boxes.push_back(card);
        if (!entry.image.isNull()) {
            // The picture is inset by 1 at the top and sides to leave the card's border visible.
            parts->pictures.push_back({QRectF(1, y + 1, cardW - 2, 200 * f), entry.image});
            y += 200 * f;
        }
        y += pad * 0.8;
        const qreal innerW = cardW - pad * 2;
        // Site name, title and description are each optional; one that is absent takes no height,
        // and those below move up.
        if (p.siteName) {
            QFont site = style.base;
            site.setPixelSize(std::max(1, int(std::lround(11 * f))));
            site.setWeight(QFont::Medium);
            site.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
            const QFontMetricsF fm(site);
            L::Text t = make(fm.elidedText(p.siteName->toUpper(), Qt::ElideRight, innerW), site,
                             style.textSecondary, 0, 0, {});
            t.pos = QPointF(pad, y);
            y += t.size.height() + 2 * f;
            parts->texts.push_back(std::move(t));
        }
        if (p.title) {
            QFont title = style.base;
            title.setPixelSize(std::max(1, int(std::lround(14 * f))));
            title.setWeight(QFont::DemiBold);
            L::Text t = make(twoLines(*p.title, title, innerW), title, style.text, innerW, 0, {});
            t.pos = QPointF(pad, y);
            y += t.size.height() + 2 * f;
            parts->texts.push_back(std::move(t));
        }
        if (p.description) {
            QFont desc = style.base;
            L::Text t = make(twoLines(*p.description, desc, innerW), desc, style.textSecondary,
                             innerW, 0, {});
            t.pos = QPointF(pad, y);
            y += t.size.height();
            parts->texts.push_back(std::move(t));
        }
        y += pad * 0.8;
        parts->boxes[cardIndex].rect = QRectF(0, top, cardW, y - top);
        // The whole card is the link's area. The loading card registers none, so it does not act
        // as a link.
        parts->links.push_back({parts->boxes[cardIndex].rect, *link});
    }
    // The full card width is reserved even for the narrower loading card, so the body does not
    // widen when the page's card replaces it.
    body.size = QSizeF(std::max(body.size.width(), std::ceil(cardW)), std::ceil(y));
    body.parts = std::move(parts);
}

void appendTranslatedLine(MessageRowLayout::Text &body, const QString &line, const QFont &font,
                          const QColor &colour, qreal width, const MessageTextMaker &make)
{
    // As with the card's texts, the limit is below the full line count to allow for word wrapping:
    // at width 300 the cut comes at 1680 rather than 1800.
    const QFontMetricsF fm(font);
    // Six lines at most, cut with an ellipsis.
    const QString shown = fm.horizontalAdvance(line) > width * 5.6
                              ? fm.elidedText(line, Qt::ElideRight, width * 5.6)
                              : line;
    auto parts =
        body.parts ? std::make_shared<L::BodyParts>(*body.parts) : std::make_shared<L::BodyParts>();
    L::Text t = make(shown, font, colour, width, 0, {});
    t.pos = QPointF(0, body.size.height() + 4);
    // Must follow the setting of t.pos and come before t is moved, since it reads both position
    // and size.
    body.size = QSizeF(std::max(body.size.width(), t.size.width()), t.pos.y() + t.size.height());
    parts->texts.push_back(std::move(t));
    body.parts = std::move(parts);
}
