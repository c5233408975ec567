/*
 * Lays a chat row out ahead of time as lists of boxes, lines, icons, avatars, texts and click
 * targets in row coordinates, then paints and hit-tests from those lists. MessageRowLayout::build
 * runs a short-lived Builder over one item and one style; its part helpers take a top y, append to
 * the layout and return the height they used, so the parts stack downwards. Text is measured in
 * Builder::text, which swaps emoji for spaces of equal width, and enters the row through
 * Builder::place, which also records links. The order of appending decides what is painted on top
 * and which target wins a click. The glyph caches, the add-reaction icon and the emoji picture
 * store are static data shared by the rows without a lock, so they expect use from one thread at a
 * time.
 */
#include "ui/message/message_row_layout.h"

#include "ui/message/inline_media.h"

#include "state/avatars/avatar_tile_values.h"
#include "ui/avatar_tile.h"

#include "services/irc/irc_service.h"
#include "state/messages/day_label.h"
#include "state/messages/irc_format.h"
#include "state/messages/auto_translation.h"
#include "state/messages/emoji_pictures.h"
#include "ui/gif/animated_avatars.h"
#include "state/messages/emoji_text.h"
#include "state/messages/markdown_body.h"
#include "state/messages/message_links.h"
#include "state/messages/nick_label.h"
#include "state/messages/rainbow_text.h"
#include "ui/message/message_body_document.h"
#include "ui/message/message_media_body.h"
#include "ui/message/message_body_text.h"
#include "ui/message/message_model.h"
#include "ui/theme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextCharFormat>
#include <array>
#include <cmath>

namespace {

// Scales the alpha the colour already has instead of replacing it: a colour at alpha 0.5 with
// opacity 0.5 comes out at 0.25. The clamp keeps the product within the 0 to 1 that setAlphaF
// accepts.
QColor withAlpha(QColor c, double opacity)
{
    c.setAlphaF(float(std::clamp(c.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

// fromRgba keeps the top byte as alpha, while the QColor constructor that takes a QRgb would make
// the colour opaque. Theme and item colours are 32-bit numbers and come through here on their way
// to Qt.
QColor argb(quint32 v)
{
    return QColor::fromRgba(v);
}

// The colour at the opacity over the list's background, as one opaque colour: large
// translucent fills cost a blend per pixel.
QColor over(const QColor &c, double opacity, const QColor &background)
{
    // Alpha and opacity multiply into one weight for the blend. With a weight of 0.15, a channel
    // of 1.0 over 0.2 gives 0.15 + 0.17 = 0.32. The background's own alpha is not read, so it
    // counts as opaque.
    const double a = std::clamp(c.alphaF() * opacity, 0.0, 1.0);
    return QColor::fromRgbF(float(c.redF() * a + background.redF() * (1 - a)),
                            float(c.greenF() * a + background.greenF() * (1 - a)),
                            float(c.blueF() * a + background.blueF() * (1 - a)));
}

// Line breaks as the text layout understands them.
QString layoutText(const QString &text)
{
    QString t = text;
    for (QChar &c : t) {
        if (c == u'\n' || c == QChar(0xE000))
            c = QChar::LineSeparator;
    }
    return t;
}

// Colour emoji fonts are bitmap fonts whose glyphs the font engine does not cache: every
// measurement decodes the glyph's image. So the layouts measure a stand-in of the same width
// (a no-break space widened by letter spacing), and the emoji are painted from images
// rendered once per sequence and size.
namespace EmojiGlyphs {

const QRegularExpression &pattern()
{
    static const QRegularExpression re(QStringLiteral(
        "[\\x{1F1E6}-\\x{1F1FF}]{2}|[0-9#*]\\x{FE0F}?\\x{20E3}|"
        "(?:\\p{Emoji_Presentation}|\\p{Extended_Pictographic}\\x{FE0F})"
        "(?:\\p{Emoji_Modifier}|\\x{FE0F})*"
        "(?:\\x{200D}\\p{Extended_Pictographic}(?:\\p{Emoji_Modifier}|\\x{FE0F})*)*"));
    return re;
}

// setPixelSize takes only sizes above zero, hence the floor of 1.
QFont font(int px)
{
    QFont f(QStringLiteral("Noto Color Emoji"));
    f.setPixelSize(std::max(1, px));
    return f;
}

// The box of a glyph in logical pixels. It is measured on a single emoji and used for each
// sequence of that size, so the sequences all reserve the same width.
struct Metrics
{
    qreal advance = 0;
    qreal ascent = 0;
    qreal height = 0;
};

// Measures once per pixel size. The reference points into the hash, and a later call that inserts
// another size may move the entry, so read what you need before asking for a new size.
const Metrics &metrics(int px)
{
    static QHash<int, Metrics> cache;
    auto it = cache.find(px);
    if (it == cache.end()) {
        const QFontMetricsF fm(font(px));
        it =
            cache.insert(px, {fm.horizontalAdvance(QStringLiteral("😀")), fm.ascent(), fm.height()});
    }
    return *it;
}

// The key comes from the font's own description, so fonts that differ in size, weight or slant
// each have their own width here.
qreal spaceAdvance(const QFont &f)
{
    static QHash<QString, qreal> cache;
    const QString key = f.key();
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, QFontMetricsF(f).horizontalAdvance(QChar(0x00A0)));
    return *it;
}

// The pixel ratio is part of the key, so a row shown on a screen with another scale gets its own
// sharp image. The returned reference holds only until the next call, which may insert an image or
// empty the cache.
const QImage &image(const QString &sequence, int px, qreal dpr)
{
    static QHash<QString, QImage> cache;
    const QString key = sequence + u'|' + QString::number(px) + u'|' + QString::number(dpr);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Past 800 images the cache is emptied as a whole. Emoji still in view are rendered again
        // at their next paint.
        if (cache.size() > 800)
            cache.clear();
        const Metrics &m = metrics(px);
        // Sized in device pixels, rounded up with 2 to spare so that an edge is not cut: an
        // advance of 19.5 at ratio 2 gives 39 + 2 = 41. The ratio is set on the image before the
        // painter starts, so the drawing below counts in logical pixels.
        QImage img(QSize(int(std::ceil(m.advance * dpr)) + 2, int(std::ceil(m.height * dpr)) + 2),
                   QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setFont(font(px));
        // drawText takes the baseline, so y = ascent puts the top of the glyph's box at the top of
        // the image. paint() counts on that when it draws the image at the corner of the box.
        p.drawText(QPointF(0, m.ascent), sequence);
        // The painter has to let go first: copying a QImage that is still being painted on makes a
        // deep copy of its pixels.
        p.end();
        it = cache.insert(key, img);
    }
    return *it;
}

// A QPointer turns null when the store is destroyed, and paint() then goes back to drawing glyphs.
// setEmojiPictures writes this same instance.
QPointer<EmojiPictureStore> &pictures()
{
    static QPointer<EmojiPictureStore> store;
    return store;
}

// The picture when the store has it (side = the size + 2, centred in the glyph's box), else
// the glyph.
void paint(QPainter *p, const QPointF &at, const MessageRowLayout::Emoji &e, qreal dpr)
{
    const int side = e.px + 2;
    if (EmojiPictureStore *store = pictures()) {
        if (const std::optional<QImage> picture = store->picture(e.sequence, side)) {
            // The layout reserved only the glyph's box, so the picture is centred on it and may
            // stand out a little. With a box of 20 by 24 and an emoji size of 16, side is 18; a
            // picture of 72 by 36 shrinks to 18 by 9 and lands 1 to the right and 7.5 down.
            const Metrics &m = metrics(e.px);
            const QSizeF fitted = QSizeF(picture->size()).scaled(side, side, Qt::KeepAspectRatio);
            const QRectF box(at.x() + (m.advance - fitted.width()) / 2,
                             at.y() + (m.height - fitted.height()) / 2, fitted.width(),
                             fitted.height());
            // An animated picture plays on the shared beat while it is painted (still when
            // motion is reduced); its first frame until the player has one.
            const QByteArray gif = store->animation(e.sequence, side);
            // The name given to the player holds the side as well as the sequence, so the same
            // emoji at two sizes is asked for under two names. Without an animation the pointer
            // stays null and the still picture is drawn.
            const QImage *frame =
                gif.isEmpty() ? nullptr
                              : AnimatedAvatars::pictureFrame(
                                    e.sequence + u'|' + QString::number(side), gif, *p, box);
            p->save();
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            p->drawImage(box, frame ? *frame : *picture);
            p->restore();
            return;
        }
    }
    p->drawImage(at, image(e.sequence, e.px, dpr));
}

} // namespace EmojiGlyphs

// Builds one row and is then thrown away. It keeps references to the item, the style and the
// layout, so the three must outlive it; MessageRowLayout::build uses it as a temporary within one
// statement. Within each list of `out` the order of the calls is the order of painting, so a
// helper that needs something underneath must append it first or insert it afterwards.
class Builder
{
public:
    using L = MessageRowLayout;

    Builder(const MessageRowItem &item, const MessageRowStyle &style, int width, L &out)
        : it(item)
        , st(style)
        , W(qreal(width))
        , out(out)
        , f(style.textFactor)
        , light(style.context.theme.isLight())
    {}

    void build();

private:
    // ---- Primitives ----
    QFont font(double px, int weight = QFont::Normal, bool italic = false) const
    {
        return st.font(px * f, weight, italic);
    }

    // A text laid out at pos; wraps at wrapWidth when it is > 0; lineHeight stretches lines.
    L::Text text(const QString &content, const QFont &fnt, const QColor &color, qreal wrapWidth = 0,
                 qreal lineHeight = 0, const QList<QTextLayout::FormatRange> &formats = {}) const
    {
        // Row texts are laid out here, also those that come through the maker() callback. The
        // result has no position yet; place() gives it one. The colour counts only when no formats
        // are passed, since ranges bring their own. fnt must be sized in pixels: pixelSize() is
        // read for the emoji and is -1 for a font sized in points.
        L::Text t;
        t.plain = content;
        QList<QTextLayout::FormatRange> ranges;
        if (formats.isEmpty()) {
            QTextLayout::FormatRange all;
            all.start = 0;
            all.length = int(content.size());
            all.format.setForeground(color);
            ranges.append(all);
        } else {
            ranges = formats;
        }

        // Emoji become one stand-in character each; the ranges follow the shorter text.
        QString shown;
        struct Stand
        {
            int index;
            QString sequence;
        };
        std::vector<Stand> stands;
        QList<int> newIndex; // old index -> new index, one past the end included
        bool hasEmoji = false;
        // A cheap test before the regular expression. Whatever the pattern matches contains a
        // surrogate or a character from U+2000 up (U+20E3 and U+FE0F among them), so text without
        // such a character has no emoji and skips the search.
        for (const QChar c : content) {
            if (c.isSurrogate() || c.unicode() >= 0x2000) {
                hasEmoji = true;
                break;
            }
        }
        if (hasEmoji) {
            auto it = EmojiGlyphs::pattern().globalMatch(content);
            if (!it.hasNext())
                hasEmoji = false;
            newIndex.reserve(content.size() + 1);
            qsizetype last = 0;
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                for (qsizetype i = last; i < m.capturedStart(); ++i) {
                    newIndex.append(int(shown.size()));
                    shown.append(content[i]);
                }
                const int at = int(shown.size());
                for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
                    newIndex.append(at);
                stands.push_back({at, m.captured()});
                shown.append(QChar(0x00A0));
                last = m.capturedEnd();
            }
            for (qsizetype i = last; i < content.size(); ++i) {
                newIndex.append(int(shown.size()));
                shown.append(content[i]);
            }
            newIndex.append(int(shown.size()));
        }
        if (!stands.empty()) {
            QList<QTextLayout::FormatRange> mapped;
            for (const QTextLayout::FormatRange &r : std::as_const(ranges)) {
                QTextLayout::FormatRange m = r;
                // A range may reach past the text, so both ends are clamped before they index
                // newIndex, which has content.size() + 1 entries.
                const int start = std::clamp(r.start, 0, int(content.size()));
                const int end = std::clamp(r.start + r.length, 0, int(content.size()));
                m.start = newIndex[start];
                m.length = newIndex[end] - m.start;
                // A range ending inside an emoji still covers its stand-in.
                if (end > 0 && end < content.size() && newIndex[end] == newIndex[end - 1])
                    m.length += 1;
                mapped.append(m);
            }
            ranges = mapped;
            // Each stand-in as wide as the emoji at the size of the text around it.
            for (const Stand &stand : stands) {
                QFont around = fnt;
                for (const QTextLayout::FormatRange &r : std::as_const(ranges)) {
                    if (stand.index >= r.start && stand.index < r.start + r.length &&
                        r.format.hasProperty(QTextFormat::FontPixelSize))
                        around.setPixelSize(r.format.font().pixelSize());
                }
                const int px = around.pixelSize();
                QTextLayout::FormatRange w;
                w.start = stand.index;
                w.length = 1;
                w.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
                w.format.setFontLetterSpacing(EmojiGlyphs::metrics(px).advance -
                                              EmojiGlyphs::spaceAdvance(around));
                ranges.append(w);
            }
        } else {
            shown = content;
        }

        auto layout = std::make_shared<QTextLayout>(layoutText(shown), fnt);
        QTextOption option;
        // Without a wrap width a line ends only at a line separator. The width of 1e6 set below is
        // then merely a very large room, and the real width is read from the finished lines.
        option.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                         : QTextOption::NoWrap);
        layout->setTextOption(option);
        layout->setFormats(ranges);
        // The same layout is drawn again at each repaint, so its glyph data is kept after
        // endLayout.
        layout->setCacheEnabled(true);
        layout->beginLayout();
        qreal y = 0;
        qreal widest = 0;
        while (true) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(wrapWidth > 0 ? wrapWidth : 1e6);
            // A lineHeight above the font's own is spread evenly over and under the line: a line
            // of 18 with lineHeight 24 sits 3 down in a slot of 24. A smaller lineHeight has no
            // effect. The row builders later get the slot back as height + 2 * y of the first
            // line, so the centring has to stay even.
            const qreal h = std::max(line.height(), lineHeight);
            line.setPosition(QPointF(0, y + (h - line.height()) / 2));
            y += h;
            // The width of the characters themselves, not the width the line was given. Boxes and
            // bubbles shrink to fit it.
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout->endLayout();
        if (!stands.empty()) {
            auto marks = std::make_shared<std::vector<L::Emoji>>();
            for (const Stand &stand : stands) {
                // Positions can be read only after endLayout, when the lines are final. An emoji
                // that wrapped to a lower line takes its height from that line.
                const QTextLine line = layout->lineForTextPosition(stand.index);
                if (!line.isValid())
                    continue;
                int px = fnt.pixelSize();
                for (const QTextLayout::FormatRange &r : std::as_const(ranges)) {
                    if (stand.index >= r.start && stand.index < r.start + r.length &&
                        r.format.hasProperty(QTextFormat::FontPixelSize))
                        px = r.format.font().pixelSize();
                }
                const EmojiGlyphs::Metrics &m = EmojiGlyphs::metrics(px);
                const qreal x = line.cursorToX(stand.index);
                // Text and emoji share a baseline, so the emoji's box starts one emoji ascent
                // above it: with the baseline at 20 and an ascent of 15 the top is at 5.
                const qreal baseline = line.y() + line.ascent();
                marks->push_back({QPointF(x, baseline - m.ascent), stand.sequence, px});
            }
            t.emoji = std::move(marks);
        }
        // Held by a shared pointer, so a copied Text, such as the time or the add-reaction icon,
        // shares the layout and costs no new measuring.
        t.layout = std::move(layout);
        t.size = QSizeF(std::ceil(widest), std::ceil(y));
        return t;
    }

    // One line, cut with an ellipsis to fit maxWidth.
    L::Text label(const QString &content, const QFont &fnt, const QColor &color,
                  qreal maxWidth = 0) const
    {
        // A maxWidth of 0 means no limit. `plain` of the result is the text after cutting, so a
        // lookup with the full text does not find a label that was shortened.
        QString shown = content;
        if (maxWidth > 0) {
            const QFontMetricsF fm(fnt);
            if (fm.horizontalAdvance(content) > maxWidth)
                shown = fm.elidedText(content, Qt::ElideRight, maxWidth);
        }
        return text(shown, fnt, color);
    }

    // The sender's name: in its published letter colours (or the own rainbow), else plain in
    // the row's colour; each letter kept readable on the background it is drawn on.
    L::Text nameLabel(const QString &nick, const QFont &fnt, const QColor &color, qreal maxWidth,
                      quint32 background) const
    {
        // An empty own nick never counts as own. Otherwise nicks are compared without regard to
        // case, and published letters are looked up by the lower-cased nick. The rainbow is asked
        // for only on the user's own name with the setting on. When letterColours has nothing to
        // give, the name becomes a plain label.
        const QString &own = st.context.ownNick;
        const bool isOwn = !own.isEmpty() && nick.compare(own, Qt::CaseInsensitive) == 0;
        const auto published = st.context.publishedLetters.constFind(nick.toLower());
        const std::optional<QList<quint32>> colours = NickLabel::letterColours(
            nick,
            published != st.context.publishedLetters.constEnd()
                ? std::optional<QList<quint32>>(*published)
                : std::nullopt,
            isOwn && st.context.settings.rainbowText);
        if (!colours)
            return label(nick, fnt, color, maxWidth);
        QString shown = nick;
        if (maxWidth > 0) {
            const QFontMetricsF fm(fnt);
            if (fm.horizontalAdvance(nick) > maxWidth)
                shown = fm.elidedText(nick, Qt::ElideRight, maxWidth);
        }
        QList<QTextLayout::FormatRange> ranges;
        // Colours go by position in the full nick. When "Marisol" is cut to "Mar…", positions 0 to
        // 2 still equal the nick and keep their colours; position 3 holds the ellipsis instead of
        // "i" and takes the row's colour. colours->at(j) needs an entry for each UTF-16 unit of
        // the nick.
        for (int j = 0; j < shown.size(); ++j) {
            // A surrogate pair keeps together, in its first unit's colour.
            const int length = shown.at(j).isHighSurrogate() && j + 1 < shown.size() ? 2 : 1;
            QTextLayout::FormatRange r;
            r.start = j;
            r.length = length;
            const bool letter = j < nick.size() && shown.at(j) == nick.at(j);
            r.format.setForeground(
                letter ? argb(MessageRows::readableOn(colours->at(j), background)) : color);
            ranges.append(r);
            j += length - 1;
        }
        return text(shown, fnt, color, 0, 0, ranges);
    }

    // "N<level>" after the own name, white bold on violet; its width, 0 without one.
    qreal levelBadge(qreal x, qreal lineY, qreal lineH, std::vector<L::Box> &boxes,
                     std::vector<std::pair<L::Text, QPointF>> &texts) const
    {
        // Appends to the caller's lists instead of to the row, so a bubble can still shift the
        // badge together with its other content. The returned width includes the gap of 4 before
        // the box: a text of 12 by 11 gives a box of 20 by 13 and a result of 24.
        const std::optional<QString> badge =
            NickLabel::levelBadge(it.message.nick, st.context.ownNick, st.context.ownLevel);
        if (!badge)
            return 0;
        L::Text t = label(*badge, font(9, QFont::Bold), Qt::white);
        const QSizeF sz = t.size;
        L::Box b;
        b.rect = QRectF(x + 4, lineY + (lineH - sz.height() - 2) / 2, sz.width() + 8,
                        sz.height() + 2);
        b.radius = 4;
        b.fill = argb(NickLabel::kLevelBadgeColour);
        boxes.push_back(b);
        texts.emplace_back(std::move(t), b.rect.topLeft() + QPointF(4, 1));
        return b.rect.width() + 4;
    }

    // The badge straight into the row (compact and plain rows).
    qreal placeLevelBadge(qreal x, qreal lineY, qreal lineH, std::vector<L::Box> &boxes)
    {
        std::vector<std::pair<L::Text, QPointF>> texts;
        const qreal w = levelBadge(x, lineY, lineH, boxes, texts);
        for (auto &[t, at] : texts)
            place(std::move(t), at.x(), at.y());
        return w;
    }

    // The last step for a text: stores its position, records what can be clicked on it and appends
    // it to the row. Link rectangles are computed from this position, which is why a bubble
    // collects its content first and places it when its own corner is known. The text must have a
    // layout.
    void place(L::Text t, qreal x, qreal y)
    {
        t.pos = QPointF(x, y);
        for (const MessageBodyLinkArea &a : messageBodyLinkAreas(*t.layout, t.pos))
            out.targets.push_back({L::Target::link, a.rect, a.target});
        if (t.parts) {
            // A link with media is recorded as media even if it is marked for copying; one with
            // neither becomes an ordinary link. The rectangles are relative to the text and are
            // shifted to its position.
            for (const L::BodyParts::Link &l : t.parts->links)
                out.targets.push_back({l.media     ? L::Target::media
                                       : l.copy    ? L::Target::copy
                                                   : L::Target::link,
                                       l.rect.translated(t.pos), l.target, l.media});
            // The parts have layouts of their own, positioned relative to the text, so both
            // offsets add up. The stored parts keep their relative positions; paint() and
            // allTexts() add the text's position again.
            for (const L::Text &part : t.parts->texts) {
                for (const MessageBodyLinkArea &a :
                     messageBodyLinkAreas(*part.layout, t.pos + part.pos))
                    out.targets.push_back({L::Target::link, a.rect, a.target});
            }
        }
        out.texts_.push_back(std::move(t));
    }

    // A tile for the sender (or, on the own bubble, the user). A label of none lets the nick's
    // custom icon or letter show.
    L::Avatar avatarFor(const QRectF &rect, const QString &nick, const QColor &from,
                        const QColor &to, const std::optional<QString> &label,
                        const QColor &shadow = {}, const QPen &border = Qt::NoPen) const
    {
        L::Avatar a;
        a.rect = rect;
        AvatarTileInputs &t = a.tile;
        t.nick = nick;
        t.size = rect.width();
        t.from = from;
        t.to = to;
        t.label = label;
        t.rounded = st.context.settings.roundedAvatars;
        t.shadow = shadow;
        // A pen without a line is handed on as an invalid colour and a width of 0.
        t.border = border.style() == Qt::NoPen ? QColor() : border.color();
        t.borderWidth = border.style() == Qt::NoPen ? 0 : border.widthF();
        // The robot mark and the role prefix describe the sender. The avatar beside an own bubble
        // is built for the nick in the context, and gets them only when that nick equals the one
        // in the message exactly.
        if (nick == it.message.nick) {
            t.robot = it.values.isRobot;
            t.rolePrefix = it.values.rolePrefix;
        }
        t.contained = true;
        return a;
    }

    void avatar(const QRectF &rect, const QColor &from, const QColor &to,
                const std::optional<QString> &label, const QColor &shadow = {},
                const QPen &border = Qt::NoPen)
    {
        out.avatars.push_back(avatarFor(rect, it.message.nick, from, to, label, shadow, border));
    }

    // A robot's own icon (or its drawing) names it; everyone else's tile shows their picture,
    // custom icon or letter.
    std::optional<QString> robotLabel() const
    {
        return it.values.isRobot ? std::optional<QString>(it.values.roleBadge) : std::nullopt;
    }

    // The body of an ordinary message: formatted text, robots cleaned.
    MessageTextMaker maker() const
    {
        // Hands text() to the body builders outside this class, so that their texts treat emoji
        // and line heights like the rest of the row. The callback captures `this` and may be used
        // only while the Builder exists.
        return [this](const QString &c, const QFont &fn, const QColor &col, qreal w, qreal lh,
                      const QList<QTextLayout::FormatRange> &r) {
            return text(c, fn, col, w, lh, r);
        };
    }

    LinkPreviewCardStyle cardStyle() const
    {
        return {font(12), f, argb(st.context.theme.surface), argb(st.context.theme.text),
                argb(st.context.theme.textSecondary)};
    }

    MediaBodyStyle mediaStyle(quint32 base, bool robot) const
    {
        MediaBodyStyle m;
        m.base = robot ? font(16, QFont::Medium) : font(15);
        m.lineHeight = m.base.pixelSize() * 1.6;
        m.factor = f;
        m.text = argb(base);
        m.surface = argb(st.context.theme.surface);
        m.textSecondary = argb(st.context.theme.textSecondary);
        m.isOwn = it.values.isOwn;
        m.robot = robot;
        // The list stays empty unless the row is the user's own, the setting is on and the own
        // nick is known.
        if (it.values.isOwn && st.context.settings.rainbowText && !st.context.ownNick.isEmpty())
            m.rainbow = RainbowText::coloursForNick(st.context.ownNick);
        m.webHost = st.context.webHost;
        m.mediaHost = st.context.mediaHost;
        m.conferenceHost = st.context.conferenceHost;
        return m;
    }

    // The body, with the Spanish line of automatic translation under it when there is one.
    L::Text body(const QString &message, quint32 base, bool robot, qreal width,
                 std::optional<double> emojiPx) const
    {
        // The translation goes under whichever body bodyCore chose and into the same Text, so the
        // row builders deal with a single height. Nothing is added when the context has no
        // translations or lineFor has no line for this message.
        L::Text t = bodyCore(message, base, robot, width, emojiPx);
        if (st.context.translations) {
            if (const auto line = st.context.translations->lineFor(it.message, it.values.isOwn))
                appendTranslatedLine(t, *line, font(12, QFont::Normal, true),
                                     argb(st.context.theme.accent), width, maker());
        }
        return t;
    }

    // Tries the kinds of body from the special to the plain, and the first that applies returns:
    // markdown, media, a robot's cleaned text, text without codes or with links, and last text
    // with formatting codes. The order matters: if the link branch came before the media one, a
    // media link would end as an ordinary link.
    L::Text bodyCore(const QString &message, quint32 base, bool robot, qreal width,
                     std::optional<double> emojiPx) const
    {
        if (MarkdownBody::isMarkdown(message, robot)) {
            const MarkdownBodyStyle md{font(15), st.monospaceFamily, argb(base),
                                       it.values.isOwn, !light, f};
            return buildMarkdownBody(message, md, width,
                                     [this](const QString &c, const QFont &fn, const QColor &col,
                                            qreal w, qreal lh,
                                            const QList<QTextLayout::FormatRange> &r) {
                                         return text(c, fn, col, w, lh, r);
                                     });
        }
        // Without a preview source, or when buildMediaBody returns nothing, the message goes on to
        // the text branches.
        if (st.context.previews) {
            if (auto media = buildMediaBody(message, mediaStyle(base, robot), *st.context.previews,
                                            width, maker()))
                return *media;
        }
        QString content = message;
        if (robot) {
            // If stripping the formatting leaves nothing, the robot's line falls through to the
            // ordinary path below and its ordinary font.
            const QString cleaned = IRCService::stripFormatting(message, true);
            if (!cleaned.isEmpty()) {
                QFont fnt = font(16, QFont::Medium);
                fnt.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
                // An unset emojiPx means that emoji are not enlarged. The conversion to int drops
                // the fraction: size 33 at a text factor of 1.1 gives 36.
                if (emojiPx && MessageRows::isEmojiOnly(cleaned))
                    fnt.setPixelSize(int(*emojiPx * f));
                const MessageBodyText shown =
                    MessageBodyText::build(cleaned, argb(base), it.values.isOwn);
                return text(shown.text, fnt, argb(base), width, fnt.pixelSize() * 1.6,
                            shown.formats);
            }
        }
        QFont fnt = font(15);
        // ":fire:" or "xD" alone is shown as its emoji, so it is emoji only too.
        const bool emojiOnly =
            emojiPx && MessageRows::isEmojiOnly(EmojiText::emojiForDisplay(content));
        if (emojiOnly)
            fnt.setPixelSize(int(*emojiPx * f));
        // Emoji alone are set tighter than text: 15 px text gets a slot of 24, while a 40 px emoji
        // gets 48 where a factor of 1.6 would take 64.
        const qreal lineHeight = emojiOnly ? fnt.pixelSize() * 1.2 : fnt.pixelSize() * 1.6;
        // A body with a link is shown as plain text with its links (and their card), formatting
        // codes removed.
        if (!IrcFormat::hasFormattingCodes(content) ||
            !MessageLinks::findMessageLinks(IrcFormat::removeControlCharacters(content))
                 .isEmpty()) {
            const bool rainbow = it.values.isOwn && st.context.settings.rainbowText &&
                                 !st.context.ownNick.isEmpty();
            const MessageBodyText shown = MessageBodyText::build(
                content, argb(base), it.values.isOwn,
                rainbow ? RainbowText::coloursForNick(st.context.ownNick) : QList<quint32>());
            L::Text t = text(shown.text, fnt, argb(base), width, lineHeight, shown.formats);
            // The card is attached to the text laid out just above, so it has to follow text(). It
            // receives the original content, not the displayed form.
            if (shown.hasLinks && st.context.previews)
                appendLinkPreviewCard(t, content, *st.context.previews, cardStyle(), width,
                                      maker());
            return t;
        }
        // The spans are joined into one string with one range each: "hi " and "there" give start
        // 0, length 3 and start 3, length 5. The start is read before the span's text is appended,
        // so the ranges meet without a gap and cover the whole string.
        const QList<IrcFormat::Span> spans = IrcFormat::parse(content, base);
        QString joined;
        QList<QTextLayout::FormatRange> ranges;
        for (const IrcFormat::Span &s : spans) {
            QTextLayout::FormatRange r;
            r.start = int(joined.size());
            r.length = int(s.text.size());
            r.format.setForeground(argb(s.color));
            if (s.background)
                r.format.setBackground(argb(*s.background));
            if (s.bold)
                r.format.setFontWeight(QFont::Bold);
            if (s.italic)
                r.format.setFontItalic(true);
            if (s.underline)
                r.format.setFontUnderline(true);
            if (s.strikethrough)
                r.format.setFontStrikeOut(true);
            if (s.monospace)
                r.format.setFontFamilies({st.monospaceFamily});
            joined += s.text;
            ranges.append(r);
        }
        // The rainbow works on the finished string and ranges, so it has to come between the loop
        // and the layout.
        if (it.values.isOwn && st.context.settings.rainbowText && !st.context.ownNick.isEmpty())
            MessageBodyText::applyRainbow(joined, ranges,
                                          RainbowText::coloursForNick(st.context.ownNick));
        return text(joined, fnt, argb(base), width, lineHeight, ranges);
    }

    // "✨", then the sender in bold and the action text, in italics.
    qreal actionLine(qreal x, qreal y, qreal width, bool isOwn)
    {
        const QColor colour = argb(MessageRows::actionLineColour(isOwn, light));
        L::Text sparkle = text(QStringLiteral("✨"), font(18), colour);
        const qreal sx = x;
        const qreal tx = x + sparkle.size.width() + 8;
        const QString nick = it.message.nick;
        const QString content = nick + u' ' + IRCService::stripFormatting(it.message.message);
        // The two ranges meet at the end of the nick and cover the content; the space between nick
        // and action belongs to the second. Both need a foreground, because text() ignores its
        // colour argument once formats are given.
        QTextLayout::FormatRange bold;
        bold.start = 0;
        bold.length = int(nick.size());
        bold.format.setForeground(colour);
        bold.format.setFontWeight(QFont::Bold);
        QTextLayout::FormatRange rest;
        rest.start = int(nick.size());
        rest.length = int(content.size() - nick.size());
        rest.format.setForeground(colour);
        const QFont fnt = font(14, QFont::Normal, true);
        // The text wraps in what the sparkle leaves, but never in less than 40. With a width of
        // 300 and a sparkle 22 wide, tx - x is 30 and the text gets 270.
        L::Text t = text(content, fnt, colour, std::max<qreal>(40, width - (tx - x)),
                         fnt.pixelSize() * 1.5, {bold, rest});
        const qreal h = std::max(sparkle.size.height(), t.size.height());
        place(std::move(sparkle), sx, y);
        place(std::move(t), tx, y + 2);
        return h;
    }

    // An own line not yet taken by the server says so under its body; the height it took.
    qreal sendStatus(qreal x, qreal y, QColor colour)
    {
        // Places nothing and returns 0 when there is no status, so callers can add the result to y
        // without a test.
        if (it.values.sendStatus.isEmpty())
            return 0;
        L::Text t = label(it.values.sendStatus, font(11, QFont::Normal, true), colour);
        const qreal h = t.size.height();
        place(std::move(t), x, y + 2);
        return h + 2;
    }

    qreal daySeparator(qreal y);
    qreal systemLine(qreal y);
    qreal nickServiceCard(qreal y);
    // A radio bot's line as its card: now playing, DJ live, automated music, welcome.
    qreal radioCard(qreal y);
    // The text wrapped at width, cut with "…" to at most maxLines lines.
    L::Text clampedText(const QString &content, const QFont &fnt, const QColor &colour,
                        qreal width, int maxLines) const;
    qreal compactRow(qreal y);
    qreal plainRow(qreal y);
    qreal bubbleRow(qreal y);
    qreal reactions(qreal x, qreal y, qreal width);
    bool offersReactions() const;
    bool wantsAddIcon() const;
    void addReactionIcon(qreal right, qreal lineTop, qreal lineH, QColor colour = QColor());
    // Above an answer: the card of the message it answers; under an answered message: the
    // count of its answers. Both open the thread.
    qreal quoteCard(qreal y);
    qreal replyBadge(qreal y);

    const MessageRowItem &it;
    const MessageRowStyle &st;
    qreal W;
    L &out;
    // The text factor, copied from the style. font() multiplies by it, and fixed heights such as
    // 24 * f use it too, so that they grow along with the text.
    double f;
    // Whether the theme is light; action lines and markdown bodies depend on it for their colours.
    bool light;
};

qreal Builder::daySeparator(qreal y)
{
    // Needs it.group.dayStart to be set, which build() tests before calling. The pill has 10 px
    // above and below, hence the returned pillH + 20.
    const QColor labelColour = st.textSecondary();
    const QColor panel = argb(st.context.theme.surface);
    L::Text t = label(DayLabels::dayLabel(*it.group.dayStart, QDate::currentDate()),
                      font(11, QFont::DemiBold), labelColour);
    const qreal pillW = t.size.width() + 20;
    const qreal pillH = t.size.height() + 6;
    const qreal top = y + 10;
    const qreal mid = top + pillH / 2;
    const qreal pillX = std::round((W - pillW) / 2);
    const QPen linePen(withAlpha(labelColour, 0.18), 1);
    // A line is drawn only if something is left between the margin of 12 and the gap of 10 beside
    // the pill. With W 400 and a pill of 80, the pill starts at 160 and the lines run from 12 to
    // 150 and from 250 to 388. A wide pill simply stands without them.
    if (pillX - 10 > 12)
        out.lines.push_back({QLineF(12, mid, pillX - 10, mid), linePen});
    if (pillX + pillW + 10 < W - 12)
        out.lines.push_back({QLineF(pillX + pillW + 10, mid, W - 12, mid), linePen});
    L::Box pill;
    pill.rect = QRectF(pillX, top, pillW, pillH);
    pill.radius = 10;
    pill.fill = withAlpha(panel, 0.85);
    pill.border = QPen(withAlpha(labelColour, 0.20), 1);
    out.boxes.push_back(pill);
    place(std::move(t), pillX + 10, top + 3);
    return pillH + 20;
}

qreal Builder::systemLine(qreal y)
{
    const SystemLineStyle s = MessageRows::systemLineStyle(it.message, st.context.theme.background);
    const qreal margin = st.context.settings.compactDensity ? 2 : 4;
    const qreal badge = 26;
    const qreal padH = 8;
    const qreal padV = 5;
    const qreal maxW = std::max<qreal>(120, W - 32);
    const QString nick = it.message.nick;
    const QString lineText =
        MessageRows::systemLineText(it.message.message, it.group.collapsedCount);
    const QString content = nick + QStringLiteral("  ") + lineText;
    // The ranges set whole fonts, so the nick and the text can differ in size and weight within
    // one layout. The two spaces between them belong to the second range.
    QTextLayout::FormatRange nickRange;
    nickRange.start = 0;
    nickRange.length = int(nick.size());
    nickRange.format.setFont(font(13, QFont::Bold));
    nickRange.format.setForeground(argb(s.shade700));
    QTextLayout::FormatRange textRange;
    textRange.start = int(nick.size());
    textRange.length = int(content.size() - nick.size());
    textRange.format.setFont(font(12, QFont::Medium));
    textRange.format.setForeground(argb(s.shade600));
    // What is left for the text after the paddings, the circle of 26 and the gap of 10. At W 400,
    // maxW is 368 and the text wraps at 316; the widest pill is then 372 and starts at 14.
    const qreal textMax = maxW - padH * 2 - badge - 10;
    L::Text t = text(content, font(12, QFont::Medium), argb(s.shade600), textMax, 0,
                     {nickRange, textRange});
    const qreal pillW = padH + badge + 10 + t.size.width() + padH + 4;
    const qreal pillH = std::max(badge, t.size.height()) + padV * 2;
    const qreal x = std::round((W - pillW) / 2);
    const qreal top = y + margin;

    L::Box pill;
    pill.rect = QRectF(x, top, pillW, pillH);
    // The radius stops at half the height. A pill with one line is 26 + 10 = 36 high and gets 18,
    // which makes its ends round; from a height of 40 on the radius stays at 20.
    pill.radius = std::min<qreal>(20, pillH / 2);
    QLinearGradient g(pill.rect.topLeft(), pill.rect.topRight());
    g.setColorAt(0, withAlpha(argb(s.base), MessageRows::kPillBaseOpacity));
    g.setColorAt(1, withAlpha(argb(s.second), MessageRows::kPillSecondOpacity));
    pill.fill = g;
    pill.border = QPen(withAlpha(argb(s.base), 0.40), 1.5);
    pill.shadow = withAlpha(argb(s.base), 0.18);
    out.boxes.push_back(pill);

    L::Box circle;
    circle.rect = QRectF(x + padH, top + (pillH - badge) / 2, badge, badge);
    circle.radius = badge / 2;
    circle.fill = withAlpha(argb(s.base), 0.20);
    out.boxes.push_back(circle);
    // Indexed by the numeric value of s.icon, so the entries must stay in the order of that
    // enumeration, and a value added there needs an entry here.
    static constexpr L::Icon::Kind kinds[] = {L::Icon::personAdded, L::Icon::personOff,
                                              L::Icon::infoOutline, L::Icon::personRemoved};
    out.icons.push_back({kinds[int(s.icon)], circle.rect.adjusted(5, 5, -5, -5), argb(s.shade700)});
    place(std::move(t), x + padH + badge + 10, top + (pillH - t.size.height()) / 2);
    return pillH + margin * 2;
}

// The nick service's registration notice as a card: who and when, "Registro de Nick", the
// variant's icon, title and text, and for two variants a button across the card.
qreal Builder::nickServiceCard(qreal y)
{
    // Needs it.card, which build() tests first. The texts are laid out before anything is
    // appended, because the height of the frame follows from them and the frame has to go into the
    // list before the boxes it carries.
    const NickServiceReplies::Card &card = *it.card;
    const MessageRowTheme &th = st.context.theme;
    const QColor primary = argb(th.primary);
    const QColor background = argb(th.background);
    const qreal margin = st.context.settings.compactDensity ? 4 : 8;
    const qreal pad = 16;
    const qreal cardW = std::min<qreal>(W - 24, 560);
    const qreal x = 12;
    const qreal top = y + margin;
    const qreal inner = cardW - pad * 2;

    // Head: the info badge, the sender and time, the subtitle.
    const qreal badge = 40;
    // The name is written on the card's tint, not on the bare background. Its contrast is
    // therefore judged against primary at 15 % over the background, the colour at which the card's
    // gradient starts.
    const QColor nameInk = argb(MessageRows::readableOn(
        th.primary, MessageRows::over(th.primary, 0.15, th.background), 3.0));
    L::Text nick = text(it.message.nick, font(16, QFont::Bold), nameInk);
    L::Text time = text(it.values.timeText, font(12), argb(th.textSecondary));
    L::Text subtitle = text(QStringLiteral("Registro de Nick"), font(13, QFont::Medium), st.text());
    const qreal headH = std::max(badge, nick.size.height() + 2 + subtitle.size.height());

    // Body: the variant's icon and title, its text, its button.
    const QColor tint = argb(card.tint);
    L::Text icon = text(card.icon, font(22), tint);
    const qreal titleX = icon.size.width() + 10;
    L::Text title =
        text(card.title, font(15, QFont::DemiBold), st.text(), std::max<qreal>(80, inner - titleX));
    L::Text body;
    if (!card.body.isEmpty())
        body = text(card.body, font(13), argb(th.textSecondary), inner, 13 * 1.4 * f);
    // The button is never lower than 40: a text factor of 0.8 keeps 40 and one of 1.5 gives 60. A
    // height of 0 stands for no button in the tests below.
    const qreal buttonH = card.buttonLabel.isEmpty() ? 0 : 40 * std::max(1.0, f);
    // This sum and the walk with `by` further down must use the same gaps: 16 after the head, 8
    // before the body and 14 before the button. If only one of them changes, the content runs out
    // of the frame or leaves a hole. With a head of 40, a title of 26, a body of 36 and a button
    // of 40 the sum is 16 + 40 + 16 + 26 + 8 + 36 + 14 + 40 + 16 = 212.
    qreal h = pad + headH + 16 + std::max(icon.size.height(), title.size.height());
    if (!card.body.isEmpty())
        h += 8 + body.size.height();
    if (buttonH > 0)
        h += 14 + buttonH;
    h += pad;

    L::Box frame;
    frame.rect = QRectF(x, top, cardW, h);
    frame.radius = 16;
    QLinearGradient g(frame.rect.topLeft(), frame.rect.bottomRight());
    g.setColorAt(0, over(primary, 0.15, background));
    g.setColorAt(1, over(argb(th.secondary), 0.10, background));
    frame.fill = g;
    frame.border = QPen(withAlpha(primary, 0.30), 1.5);
    frame.shadow = withAlpha(primary, 0.18);
    out.boxes.push_back(frame);

    L::Box square;
    square.rect = QRectF(x + pad, top + pad, badge, badge);
    square.radius = 12;
    square.fill = withAlpha(primary, 0.20);
    out.boxes.push_back(square);
    out.icons.push_back({L::Icon::infoOutline, square.rect.adjusted(8, 8, -8, -8), primary});
    const qreal textX = x + pad + badge + 12;
    // Centres the name and the subtitle in the head when the badge of 40 is taller than the two.
    // Otherwise headH is exactly their height and the offset is 0.
    const qreal nickY = top + pad + (headH - nick.size.height() - 2 - subtitle.size.height()) / 2;
    // Sizes that are needed later are read before the texts are moved into the row.
    const qreal nickW = nick.size.width();
    const qreal subtitleY = nickY + nick.size.height() + 2;
    place(std::move(nick), textX, nickY);
    place(std::move(time), textX + nickW + 8, nickY + 3);
    place(std::move(subtitle), textX, subtitleY);
    qreal by = top + pad + headH + 16;
    const qreal rowH = std::max(icon.size.height(), title.size.height());
    place(std::move(icon), x + pad, by + (rowH - icon.size.height()) / 2);
    place(std::move(title), x + pad + titleX, by + (rowH - title.size.height()) / 2);
    by += rowH;
    if (!card.body.isEmpty()) {
        by += 8;
        const qreal bodyH = body.size.height();
        place(std::move(body), x + pad, by);
        by += bodyH;
    }
    if (buttonH > 0) {
        by += 14;
        L::Box button;
        button.rect = QRectF(x + pad, by, inner, buttonH);
        button.radius = 10;
        button.fill = primary;
        out.boxes.push_back(button);
        L::Text label =
            text(card.buttonLabel, font(14, QFont::DemiBold), UiTheme::contrastOn(primary));
        const QPointF at(button.rect.center().x() - label.size.width() / 2,
                         button.rect.center().y() - label.size.height() / 2);
        place(std::move(label), at.x(), at.y());
        // The whole button can be clicked, not only its label. The text of the target carries the
        // chosen action to whoever handles the click.
        out.targets.push_back({L::Target::cardAction, button.rect,
                               card.action == NickServiceReplies::Card::Action::identify
                                   ? QStringLiteral("identify")
                                   : QStringLiteral("register")});
    }
    return h + margin * 2;
}

qreal Builder::reactions(qreal x, qreal y, qreal width)
{
    // Lists of users win over plain counts when both are there, and the count is then the number
    // of users. QMap sorts by key, so the chips keep their order when a count changes.
    QMap<QString, int> counts;
    if (!it.message.reactionUsers.isEmpty()) {
        for (auto r = it.message.reactionUsers.cbegin(); r != it.message.reactionUsers.cend(); ++r)
            counts.insert(r.key(), int(r->size()));
    } else {
        counts = it.message.reactions;
    }
    if (counts.isEmpty())
        return 0;
    qreal cx = x;
    qreal cy = y + 4;
    qreal rowH = 0;
    for (auto r = counts.cbegin(); r != counts.cend(); ++r) {
        // A reaction with no one left gets no chip. If no chip was drawn at all, rowH stays 0 and
        // the toggle further down is left out too.
        if (r.value() <= 0)
            continue;
        L::Text t = label(r.key() + u' ' + QString::number(r.value()), font(12), st.text());
        const qreal w = t.size.width() + 14;
        const qreal h = t.size.height() + 4;
        // A chip that would pass the right edge starts a new line, unless it is the first of its
        // line: one wider than the row stays where it is instead of leaving an empty line above.
        // At width 200, with chips of 44 and gaps of 4, the fourth ends at 188 and the fifth
        // wraps.
        if (cx > x && cx + w > x + width) {
            cx = x;
            cy += rowH + 4;
        }
        L::Box chip;
        chip.rect = QRectF(cx, cy, w, h);
        chip.radius = h / 2;
        chip.fill = withAlpha(st.text(), 0.08);
        chip.border = QPen(withAlpha(st.text(), 0.15), 1);
        out.boxes.push_back(chip);
        // Recorded before place() can add a target for the label. targetAt returns the first hit,
        // so the chip wins over its own text.
        out.targets.push_back({L::Target::reaction, chip.rect, r.key()});
        place(std::move(t), cx + 7, cy + 2);
        cx += w + 4;
        rowH = std::max(rowH, h);
    }
    // Only a row that already shows chips gets the toggle. A row without reactions has the icon
    // from addReactionIcon instead, and wantsAddIcon decides on that.
    if (offersReactions() && rowH > 0) {
        // The toggle that opens the panel of more reactions.
        L::Text t = label(QStringLiteral("☺+"), font(12), withAlpha(st.text(), 0.7));
        const qreal w = t.size.width() + 14;
        const qreal h = std::max(rowH, t.size.height() + 4);
        if (cx > x && cx + w > x + width) {
            cx = x;
            cy += rowH + 4;
        }
        L::Box chip;
        chip.rect = QRectF(cx, cy, w, h);
        chip.radius = h / 2;
        chip.fill = withAlpha(st.text(), 0.04);
        chip.border = QPen(withAlpha(st.text(), 0.15), 1);
        out.boxes.push_back(chip);
        out.targets.push_back({L::Target::addReaction, chip.rect, QString()});
        const qreal ty = cy + (h - t.size.height()) / 2;
        place(std::move(t), cx + 7, ty);
        rowH = std::max(rowH, h);
    }
    // cy + rowH is the bottom of the last line of chips, so the result includes the gap of 4 above
    // the first.
    return cy + rowH - y;
}

bool Builder::offersReactions() const
{
    // System lines and pending messages offer no reactions, whatever the setting says.
    return st.context.settings.reactionsEnabled && !it.message.isSystem && !it.message.isPending;
}

// A row without reactions offers the small add-reaction icon at the end of its last line.
bool Builder::wantsAddIcon() const
{
    // Both sources are tested, because reactions() may draw its chips from either.
    return offersReactions() && it.message.reactions.isEmpty() && it.message.reactionUsers.isEmpty();
}

void Builder::addReactionIcon(qreal right, qreal lineTop, qreal lineH, QColor colour)
{
    // An invalid colour, which is the default argument, selects the muted secondary colour.
    if (!colour.isValid())
        colour = withAlpha(st.textSecondary(), 0.5);
    // The same glyph on every row: laid out once per font and colour. A muted outline from the
    // text faces: the colour emoji face's drawing would ignore the colour.
    struct Laid
    {
        QFont font;
        QRgb colour;
        L::Text text;
    };
    // Holds at most 8 combinations. A change of theme or text size adds a new one, and a full list
    // starts over. Rows receive copies that share the laid-out glyph, so showing the icon costs no
    // new layout.
    static std::vector<Laid> laid;
    QFont iconFont = font(14);
    QStringList faces = iconFont.families();
    faces.removeAll(QStringLiteral("Noto Color Emoji"));
    iconFont.setFamilies(faces);
    auto found = std::find_if(laid.begin(), laid.end(), [&](const Laid &l) {
        return l.colour == colour.rgba() && l.font == iconFont;
    });
    if (found == laid.end()) {
        if (laid.size() >= 8)
            laid.clear();
        laid.push_back({iconFont, colour.rgba(), label(QStringLiteral("☺"), iconFont, colour)});
        // push_back may move the elements and invalidate `found`, so the iterator is taken anew.
        found = laid.end() - 1;
    }
    L::Text t = found->text;
    // 18 by 18, flush with the given right edge and centred on the line. The row builders keep 22
    // px free for it, which leaves a gap of 4 to the text.
    const QRectF r(right - 18, lineTop + (lineH - 18) / 2, 18, 18);
    out.targets.push_back({L::Target::addReaction, r, QString()});
    const QPointF at(r.center().x() - t.size.width() / 2, r.center().y() - t.size.height() / 2);
    place(std::move(t), at.x(), at.y());
}

qreal Builder::quoteCard(qreal y)
{
    const MessageThreadInfo &t = it.thread;
    // An empty quoteNick stands for no quote: nothing is drawn and the row starts at the given y.
    if (t.quoteNick.isEmpty())
        return 0;
    const QColor primary = argb(st.context.theme.primary);
    const qreal x = 12;
    // The texts may use up to 520, and the limit does not go below 120. The card itself then
    // shrinks to the wider of its two texts plus 20 of padding.
    const qreal maxW = std::max<qreal>(120, std::min<qreal>(W - 24, 520));
    QString head = QStringLiteral("↩ ") + t.quoteNick;
    if (t.quoteEdited)
        head += QStringLiteral(" ✎");
    if (t.quotePinned)
        head += QStringLiteral(" 📌");
    L::Text nick = label(head, font(12, QFont::Bold), primary, maxW - 20);
    // Wrapped, not cut again: the text is at most 80 characters and "...".
    L::Text quote = text(IrcFormat::removeControlCharacters(t.quoteText),
                         font(11, QFont::Normal, true), st.textSecondary(), maxW - 20);
    const qreal h = nick.size.height() + quote.size.height() + 10;
    L::Box card;
    card.rect = QRectF(x, y + 4, std::max(nick.size.width(), quote.size.width()) + 20, h);
    card.radius = 10;
    card.fill = withAlpha(primary, 0.12);
    card.border = QPen(withAlpha(primary, 0.30), 1.5);
    out.boxes.push_back(card);
    // Recorded before the two texts are placed. If the quoted text contains a link, a click there
    // still finds the quote first.
    out.targets.push_back({L::Target::quote, card.rect, t.quoteNick});
    const qreal quoteY = y + 8 + nick.size.height();
    place(std::move(nick), x + 10, y + 8);
    place(std::move(quote), x + 10, quoteY);
    // Counts 4 px above the card and 2 below it.
    return h + 6;
}

qreal Builder::replyBadge(qreal y)
{
    const int n = it.thread.replyCount;
    if (n <= 0)
        return 0;
    const QColor accent = argb(st.context.theme.accent);
    L::Text t = label(QStringLiteral("↩ ") + QString::number(n) +
                          (n == 1 ? QStringLiteral(" respuesta") : QStringLiteral(" respuestas")),
                      font(11, QFont::Medium), accent);
    L::Box badge;
    badge.rect = QRectF(12, y + 2, t.size.width() + 16, t.size.height() + 6);
    badge.radius = 8;
    badge.fill = withAlpha(accent, 0.10);
    badge.border = QPen(withAlpha(accent, 0.30), 1);
    out.boxes.push_back(badge);
    out.targets.push_back({L::Target::replies, badge.rect, QString::number(n)});
    place(std::move(t), 20, y + 5);
    // Counts 2 px above the badge and 4 below it.
    return badge.rect.height() + 6;
}

qreal Builder::compactRow(qreal y0)
{
    const MessageListSettings &set = st.context.settings;
    const MessageRowValues &v = it.values;
    const qreal padH = 12;
    const qreal padV = set.compactDensity ? 0.5 : 1.5;
    // A continued row has no header, and neither has an action, which names its sender in its own
    // line.
    const bool head = !it.group.continuesGroup && !it.message.isAction;
    const bool showTime = set.showTimestamp;
    const QFont timeFont = font(12);
    const QColor timeColour = argb(MessageRows::timeColour(st.context.theme));
    const auto pos = set.timePosition;
    qreal y = y0 + padV;

    // Laid out once. Its width serves for the reserved room as well, and each place that shows the
    // time takes a copy sharing the same layout.
    L::Text time = label(v.timeText, timeFont, timeColour);
    const qreal timeW = time.size.width();

    if (head) {
        const qreal A = std::round(30 * set.avatarScale);
        bool avatarShown = false;
        bool avatarRight = false;
        // Outside channels the avatar is shown, at the left, whatever the settings are. In
        // channels the settings decide whether it appears and on which side.
        if (!v.isChannel) {
            avatarShown = true;
        } else if (set.showInlineChannelAvatar &&
                   set.avatarPosition != ChannelAvatarPosition::hidden) {
            avatarShown = true;
            avatarRight = set.avatarPosition == ChannelAvatarPosition::right;
        }
        const quint32 avColour = MessageRows::avatarColour(v, st.context);
        const QColor from = v.isRobot ? argb(0xFFFFD700) : argb(avColour);
        const QColor to = v.isRobot ? argb(0xFFFFA500) : withAlpha(argb(avColour), 0.70);
        const std::optional<QString> letter = robotLabel();
        qreal x = padH;
        const QFont nameFont = font(14, QFont::Bold);
        const qreal afterNickW =
            showTime && pos == MessageTimestampPosition::afterNick ? timeW + 6 : 0;
        const qreal rightAvatarW = avatarShown && avatarRight ? A + 6 : 0;
        const qreal leftAvatarW = avatarShown && !avatarRight ? A + 6 : 0;
        // The name gets what the avatar and a time behind it leave, but at least 30. With W 400, a
        // time 36 wide after the nick and an avatar of 30 this is 400 - 24 - 42 - 36 = 298.
        const qreal nameMax =
            std::max<qreal>(30, W - padH * 2 - afterNickW - rightAvatarW - leftAvatarW);
        L::Text name = nameLabel(it.message.nick, nameFont,
                                 argb(MessageRows::readableOn(
                                     MessageRows::nameColour(MessageFormat::compact, v, st.context),
                                     st.context.theme.background)),
                                 nameMax, st.context.theme.background);
        const qreal lineH = std::max<qreal>(avatarShown ? A : 0, name.size.height());
        if (avatarShown && !avatarRight) {
            avatar(QRectF(x, y + (lineH - A) / 2, A, A), from, to, letter);
            x += A + 6;
        }
        const qreal nameW = name.size.width();
        // Runs from the row's padding to the end of the name, so an avatar on the left belongs to
        // it while one on the right does not. It is computed before x moves past the name.
        out.targets.push_back(
            {L::Target::sender, QRectF(padH, y, x - padH + nameW, lineH), it.message.nick});
        place(std::move(name), x, y + (lineH - nameFont.pixelSize() * 1.2) / 2);
        x += nameW;
        x += placeLevelBadge(x, y, lineH, out.boxes);
        if (avatarShown && avatarRight) {
            x += 6;
            avatar(QRectF(x, y + (lineH - A) / 2, A, A), from, to, letter);
            x += A;
        }
        if (showTime && pos == MessageTimestampPosition::afterNick) {
            L::Text t = time;
            place(std::move(t), x + 6, y + (lineH - time.size.height()) / 2);
        }
        y += lineH;
    }

    // The line with the body: a header time in front (on a head row an "after nick" time is
    // there only as an invisible copy, so bodies of the group line up).
    qreal x = padH;
    const bool frontTime = showTime && pos != MessageTimestampPosition::afterMessage;
    const bool visibleFront = frontTime && !(head && pos == MessageTimestampPosition::afterNick);
    // The width is reserved even when the time itself stands in the header. A time 36 wide moves
    // the body 44 to the right, on head rows and continued rows alike.
    const qreal frontW = frontTime ? timeW + 8 : 0;
    const bool trailing = showTime && pos == MessageTimestampPosition::afterMessage;
    const qreal trailingW = trailing ? timeW + 4 : 0;
    x += frontW;
    // Room at the end of the line for the small add-reaction icon of a row without reactions.
    const bool addIcon = wantsAddIcon();
    const qreal addW = addIcon ? 22 : 0;
    // With W 400, a time 36 wide in front and the icon, x is 56 and the body gets 400 - 56 - 12 -
    // 22 = 310. The floor of 40 keeps a narrow row from wrapping at zero, which text() would read
    // as no wrapping at all.
    const qreal bodyW = std::max<qreal>(40, W - x - padH - trailingW - addW);
    qreal bodyH = 0;
    qreal firstLineH = 0;
    if (it.message.isAction) {
        bodyH = actionLine(x, y, bodyW, v.isOwn);
        // The front time and the icon are centred on a single line, so a wrapped action counts as
        // no more than 24 * f here.
        firstLineH = std::min<qreal>(bodyH, 24 * f);
    } else {
        L::Text b = body(it.message.message, st.context.theme.text, v.isRobot, bodyW,
                         MessageRows::compactEmojiSize(
                             EmojiText::emojiForDisplay(it.message.message), v.isRobot));
        bodyH = b.size.height();
        // text() puts a stretched line at y = (slot - height) / 2, so height + 2 * y gives the
        // slot back: 18 + 2 * 3 = 24. The same value serves for the last line when the trailing
        // time and the icon are placed.
        firstLineH = b.layout->lineCount() > 0
                         ? b.layout->lineAt(0).height() + (b.layout->lineAt(0).position().y() * 2)
                         : bodyH;
        if (trailing) {
            L::Text t = time;
            const qreal lastRight = b.size.width();
            // Behind the widest line of the body and level with its last line: with a body of 48
            // and a slot of 24, the time is centred in the lower 24. bodyW has already kept the
            // room for it.
            place(std::move(t), x + std::min(lastRight, bodyW) + 4,
                  y + bodyH - firstLineH + (firstLineH - time.size.height()) / 2);
        }
        place(std::move(b), x, y);
    }
    if (visibleFront) {
        L::Text t = time;
        place(std::move(t), padH, y + (firstLineH - time.size.height()) / 2);
    }
    if (addIcon)
        addReactionIcon(W - padH, y + bodyH - firstLineH, firstLineH);
    y += bodyH;
    // The status and the chips start at the body's x, below its text, and return 0 when the row
    // has neither.
    y += sendStatus(x, y, argb(MessageRows::timeColour(st.context.theme)));
    y += reactions(x, y, bodyW);
    return y + padV - y0;
}

qreal Builder::plainRow(qreal y0)
{
    const MessageListSettings &set = st.context.settings;
    const MessageRowValues &v = it.values;
    const bool dense = set.compactDensity;
    const qreal mh = dense ? 6 : 8;
    const qreal mv = dense ? 1 : 4;
    const qreal pad = dense ? 8 : 12;
    const bool showTime = set.showTimestamp;
    const auto pos = set.timePosition;
    const QFont timeFont = font(12);
    const QColor secondary = st.textSecondary();
    const qreal cardTop = y0 + mv;
    const qreal x0 = mh + pad;
    const qreal innerW = std::max<qreal>(60, W - 2 * (mh + pad));
    qreal y = cardTop + pad;

    L::Box card;
    out.boxes.push_back(card); // filled in below, drawn under everything else
    // An index and not a reference, because the boxes appended below may move the vector's
    // storage.
    const size_t cardIndex = out.boxes.size() - 1;

    if (!it.group.continuesGroup) {
        const bool avatarShown = v.isChannel && set.showInlineChannelAvatar &&
                                 set.avatarPosition != ChannelAvatarPosition::hidden;
        const bool avatarRight = set.avatarPosition == ChannelAvatarPosition::right;
        const qreal A = std::round(40 * set.avatarScale);
        const quint32 avColour = MessageRows::avatarColour(v, st.context);
        const QColor from = v.isRobot ? argb(0xFFFFD700) : argb(avColour);
        const QColor to = v.isRobot ? argb(0xFFFFA500) : withAlpha(argb(avColour), 0.70);
        const std::optional<QString> letter = robotLabel();
        const QPen border = v.isRobot ? QPen(argb(0xFFFFD700), 1) : QPen(Qt::NoPen);

        qreal x = x0;
        const qreal lineH = std::max<qreal>(avatarShown ? A : 0, 20 * f);
        // Places a text at the current x, centres it in the header line and moves x past it. It
        // relies on place() appending to the end of texts_, so that back() is the text just
        // placed.
        auto put = [&](L::Text t) {
            const qreal w = t.size.width();
            place(std::move(t), x, 0);
            out.texts_.back().pos.setY(y + (lineH - out.texts_.back().size.height()) / 2);
            x += w;
        };
        if (showTime && pos == MessageTimestampPosition::beforeNick) {
            put(label(v.timeText, timeFont, secondary));
            x += 8;
        }
        if (avatarShown && !avatarRight) {
            avatar(QRectF(x, y + (lineH - A) / 2, A, A), from, to, letter, withAlpha(from, 0.35),
                   border);
            x += A + 6;
        }
        // Room kept behind the name: a right avatar, if there is one, plus 150 for whatever else
        // follows. The name still gets at least 40.
        const qreal reserve = (avatarShown && avatarRight ? A + 6 : 0) + 150;
        put(nameLabel(it.message.nick, font(14, QFont::Bold),
                      argb(MessageRows::readableOn(
                          MessageRows::nameColour(MessageFormat::plain, v, st.context),
                          st.context.theme.background)),
                      std::max<qreal>(40, x0 + innerW - x - reserve),
                      st.context.theme.background));
        x += placeLevelBadge(x, y, lineH, out.boxes);
        if (avatarShown && avatarRight) {
            x += 6;
            avatar(QRectF(x, y + (lineH - A) / 2, A, A), from, to, letter, withAlpha(from, 0.35),
                   border);
            x += A;
        }
        if (showTime && pos == MessageTimestampPosition::afterNick) {
            x += 8;
            put(label(v.timeText, timeFont, secondary));
        }
        // Covers the header from its left edge to the current x, so time, avatar, name and badge
        // all lead to the sender. The channel name is added afterwards and stays outside.
        out.targets.push_back({L::Target::sender, QRectF(x0, y, x - x0, lineH), it.message.nick});
        if (!it.message.channel.isEmpty()) {
            x += 8;
            put(label(it.message.channel, font(11, QFont::Normal, true), withAlpha(secondary, 0.70),
                      std::max<qreal>(20, x0 + innerW - x)));
        }
        y += lineH;
    }
    y += 4;
    const bool addIcon = wantsAddIcon();
    const qreal bodyW = std::max<qreal>(40, innerW - (addIcon ? 22 : 0));
    qreal lastLineH = 0;
    if (it.message.isAction) {
        const qreal h = actionLine(x0, y, bodyW, v.isOwn);
        lastLineH = std::min<qreal>(h, 24 * f);
        y += h;
    } else {
        // Passes false for the robot argument, so a robot's line takes the ordinary branches of
        // bodyCore in this format.
        L::Text b = body(it.message.message, st.context.theme.text, false, bodyW, set.emojiSize);
        const qreal h = b.size.height();
        lastLineH = b.layout->lineCount() > 0
                        ? b.layout->lineAt(0).height() + (b.layout->lineAt(0).position().y() * 2)
                        : h;
        place(std::move(b), x0, y);
        y += h;
    }
    if (addIcon)
        addReactionIcon(x0 + innerW, y - lastLineH, lastLineH);
    if (showTime && pos == MessageTimestampPosition::afterMessage) {
        y += 2;
        L::Text t = label(v.timeText, timeFont, secondary);
        const qreal h = t.size.height();
        place(std::move(t), x0, y);
        y += h;
    }
    y += sendStatus(x0, y, secondary);
    y += reactions(x0, y, innerW);
    const qreal cardBottom = y + pad;
    // Only now is the bottom known, reaction chips included, so the reserved box gets its
    // rectangle here. Looking it up again by index works even if the vector has grown meanwhile.
    L::Box &c = out.boxes[cardIndex];
    c.rect = QRectF(mh, cardTop, W - 2 * mh, cardBottom - cardTop);
    c.radius = 8;
    c.fill = over(argb(st.context.theme.surface), 0.50, argb(st.context.theme.background));
    c.border = QPen(withAlpha(st.text(), 0.10), 1);
    return cardBottom + mv - y0;
}

// A bubble is as wide as its content, and an own bubble is placed from the right edge, so neither
// its width nor its x is known until everything is measured. Header, body and notes are therefore
// collected in coordinates that start at 0, 0 inside the padding, and are shifted into the row
// once the bubble's own box has been appended.
qreal Builder::bubbleRow(qreal y0)
{
    const MessageListSettings &set = st.context.settings;
    const MessageRowValues &v = it.values;
    const bool dense = set.compactDensity;
    const qreal mv = dense ? 2 : 8;
    const qreal side = 12;
    const qreal A = std::round(48 * set.avatarScale);
    // Outside channels the other person's avatar stands at the left. The own avatar stands at the
    // right in channels as well. In a channel the header can show an avatar inside the bubble,
    // depending on the settings.
    const bool leftAvatar = !v.isChannel && !v.isOwn;
    const bool rightAvatar = v.isOwn;
    const qreal avatarSpace = (leftAvatar || rightAvatar) ? A + 12 : 0;
    const qreal padH = 14;
    const qreal padV = dense ? 6 : 12;
    // With W 400 and an avatar of 48, 400 - 24 - 60 = 316 remain for the bubble and 288 inside its
    // paddings. W 700 would leave 616 and is held to 500.
    const qreal maxBubble = std::max<qreal>(80, std::min<qreal>(500, W - 2 * side - avatarSpace));
    const qreal innerMax = maxBubble - 2 * padH;
    const bool showTime = set.showTimestamp;
    const auto pos = set.timePosition;
    // What is written on the own bubble: white, or near-black where white would not read.
    const QColor ownInk = UiTheme::contrastOn(argb(st.context.theme.primary));
    const QColor textC = st.text();
    // A robot's bubble is light on every theme: its text stays dark to be read.
    const QColor robotText = argb(0xFF4E342E);
    const QColor onBubble = v.isOwn ? ownInk : (v.isRobot ? robotText : textC);
    const QColor mutedOn =
        v.isOwn ? withAlpha(ownInk, 0.75)
                : (v.isRobot ? withAlpha(robotText, 0.7) : withAlpha(st.textSecondary(), 0.85));
    // The bubble's own colour as drawn over the window: dimmed times must still read on it.
    const quint32 windowBg = MessageRows::over(st.context.theme.background, 1.0, 0xFF000000u);
    const quint32 bubbleBg = v.isOwn      ? MessageRows::over(st.context.theme.primary, 1.0, windowBg)
                             : v.isRobot ? 0xFFFFF8DCu
                                         : MessageRows::over(st.context.theme.surface, 1.0, windowBg);
    // Flattens the dimmed colour onto what lies under it, the bubble or a pill on the bubble, and
    // then lets readableOn adjust it. The contrast of a translucent colour cannot be judged
    // without its ground, so the flattening has to come first.
    auto readableTime = [bubbleBg](const QColor &dimmed, const QColor &under = QColor()) {
        const quint32 bg = under.isValid() ? MessageRows::over(under.rgba(), 1.0, bubbleBg) : bubbleBg;
        return argb(MessageRows::readableOn(MessageRows::over(dimmed.rgba(), 1.0, bg), bg,
                                            MessageRows::kTextContrast));
    };

    // Content laid out at x = 0, y = 0 inside the bubble, moved into place at the end.
    struct Placed
    {
        L::Text text;
        QPointF at;
    };
    std::vector<Placed> content;
    std::vector<L::Avatar> innerAvatars;
    std::vector<L::Box> innerBoxes;
    std::vector<L::Icon> innerIcons;
    qreal y = 0;
    qreal contentW = 0;
    QRectF headerRect;

    // Header.
    {
        qreal x = 0;
        const bool inlineAvatar = v.isChannel && set.showInlineChannelAvatar &&
                                  set.avatarPosition != ChannelAvatarPosition::hidden;
        const qreal IA = std::round(40 * set.avatarScale);
        const qreal lineH = std::max<qreal>(inlineAvatar ? IA : 0, 22 * f);
        auto put = [&](L::Text t) {
            const qreal w = t.size.width();
            content.push_back({std::move(t), QPointF(x, 0)});
            content.back().at.setY(y + (lineH - content.back().text.size.height()) / 2);
            x += w;
        };
        auto inlineAv = [&] {
            innerAvatars.push_back(avatarFor(
                QRectF(x, y + (lineH - IA) / 2, IA, IA), it.message.nick,
                v.isRobot ? argb(0xFFFFD700) : argb(v.nickColour),
                v.isRobot ? argb(0xFFFFA500) : withAlpha(argb(v.nickColour), 0.70), robotLabel()));
            x += IA;
        };
        if (showTime && pos == MessageTimestampPosition::beforeNick) {
            put(label(v.timeText, font(11, QFont::Medium),
                      v.isOwn ? withAlpha(ownInk, 0.90)
                              : withAlpha(v.isRobot ? robotText : textC, 0.60)));
            x += 6;
        }
        if (inlineAvatar && set.avatarPosition == ChannelAvatarPosition::left) {
            inlineAv();
            x += 6;
        }
        if (v.prominent()) {
            put(label(v.roleBadge + u' ', font(14), onBubble));
        }
        // Own and robot bubbles have fills of their own, so their name colours are not measured
        // against the surface. For the others the surface is what lies under the name.
        const QColor nameC =
            argb(v.isOwn || v.isRobot
                     ? MessageRows::nameColour(MessageFormat::bubble, v, st.context)
                     : MessageRows::readableOn(
                           MessageRows::nameColour(MessageFormat::bubble, v, st.context),
                           st.context.theme.surface));
        QFont nameFont = v.prominent() ? font(15, QFont::Bold) : font(14, QFont::DemiBold);
        // Keeps 60 px free behind the name for the badge, a right avatar or the time, and gives
        // the name at least 40.
        L::Text name = nameLabel(it.message.nick, nameFont, nameC,
                                 std::max<qreal>(40, innerMax - x - 60),
                                 v.isOwn ? st.context.theme.primary : st.context.theme.surface);
        // Underlined in the name's own hue at half strength.
        const qreal nameW = name.size.width();
        // The centred name ends at (lineH + height) / 2, and the line sits 2 px above that. For a
        // header of 22 and a name of 17 this is 19.5 - 2 = 17.5.
        const qreal underlineY = y + (lineH + name.size.height()) / 2 - 2;
        innerBoxes.push_back(
            {QRectF(x, underlineY, nameW, 1), 0, -1, 0,
             QBrush(withAlpha(v.isOwn ? ownInk : (v.isRobot ? argb(0xFFB8860B) : argb(v.nickColour)),
                              0.5)),
             Qt::NoPen, QColor()});
        put(std::move(name));
        {
            std::vector<std::pair<L::Text, QPointF>> badgeTexts;
            // The coordinates here are still those inside the bubble, so the badge goes into the
            // inner lists and is shifted together with them.
            x += levelBadge(x, y, lineH, innerBoxes, badgeTexts);
            for (auto &[t, at] : badgeTexts)
                content.push_back({std::move(t), at});
        }
        if (inlineAvatar && set.avatarPosition == ChannelAvatarPosition::right) {
            x += 6;
            inlineAv();
        }
        if (showTime && pos == MessageTimestampPosition::afterNick) {
            x += 8;
            const QColor pillFill = v.isOwn ? withAlpha(ownInk, 0.20) : withAlpha(onBubble, 0.08);
            L::Text t = label(v.timeText, font(10),
                              readableTime(v.isOwn ? withAlpha(ownInk, 0.90)
                                                   : withAlpha(onBubble, 0.7),
                                           pillFill));
            const QSizeF sz = t.size;
            L::Box pill;
            pill.rect =
                QRectF(x, y + (lineH - sz.height() - 4) / 2, sz.width() + 12, sz.height() + 4);
            pill.radius = pill.rect.height() / 2;
            pill.fill = pillFill;
            innerBoxes.push_back(pill);
            x += 6;
            put(std::move(t));
            x += 6;
        }
        contentW = std::max(contentW, x);
        // Only remembered at this point. The sender target needs row coordinates, and those exist
        // once the shift is known.
        headerRect = QRectF(0, y, x, lineH);
        y += lineH + 4;
    }

    // Body.
    const bool addIcon = wantsAddIcon();
    const qreal bodyMax = std::max<qreal>(40, innerMax - (addIcon ? 22 : 0));
    qreal lastLineH = 0;
    qreal bodyRight = 0;
    if (it.message.isAction) {
        // Laid out straight into the row, then shifted like the rest.
        const size_t before = out.texts_.size();
        // actionLine writes straight into the row, so its texts are taken out again from index
        // `before` on. Their positions are already the inner ones, and they come back through
        // place() with the shift added.
        const qreal h = actionLine(0, y, bodyMax, v.isOwn);
        for (size_t i = before; i < out.texts_.size(); ++i) {
            const QPointF at = out.texts_[i].pos;
            bodyRight = std::max(bodyRight, at.x() + out.texts_[i].size.width());
            content.push_back({std::move(out.texts_[i]), at});
        }
        // The texts moved out have lost their layouts and must not stay behind, since paint()
        // draws through the layout of each entry.
        out.texts_.resize(before);
        lastLineH = std::min<qreal>(h, 24 * f);
        y += h;
    } else {
        L::Text b = body(it.message.message,
                         v.isOwn ? 0xFFFFFFFF : (v.isRobot ? 0xFF4E342E : st.context.theme.text),
                         v.isRobot, bodyMax, set.emojiSize);
        bodyRight = b.size.width();
        const qreal h = b.size.height();
        lastLineH = b.layout->lineCount() > 0
                        ? b.layout->lineAt(0).height() + (b.layout->lineAt(0).position().y() * 2)
                        : h;
        content.push_back({std::move(b), QPointF(0, y)});
        y += h;
    }
    // The icon's 22 px count towards the width even when the body is short, so the icon stays
    // inside the bubble.
    contentW = std::max(contentW, bodyRight + (addIcon ? 22 : 0));
    // Taken before the notes below move y on, because the icon belongs beside the last line of the
    // body.
    const qreal iconLineTop = y - lastLineH;

    // Adds one note under the body: an icon of 13, a gap of 5 and the text from 18 on, cut to what
    // the widest bubble can hold. It moves y and widens contentW, so the notes stack in the order
    // of the calls.
    auto statusLine = [&](L::Icon::Kind icon, const QColor &iconColour, const QString &textLine,
                          const QFont &fnt, const QColor &colour) {
        y += 4;
        L::Text t = label(textLine, fnt, colour, innerMax - 18);
        const qreal h = std::max<qreal>(14, t.size.height());
        innerIcons.push_back({icon, QRectF(0, y + (h - 13) / 2, 13, 13), iconColour});
        contentW = std::max(contentW, 18 + t.size.width());
        const QPointF at(18, y + (h - t.size.height()) / 2);
        content.push_back({std::move(t), at});
        y += h;
    };

    if (showTime && pos == MessageTimestampPosition::afterMessage) {
        y += 4;
        L::Text t = label(v.timeText, font(10, QFont::Medium),
                          readableTime(v.isOwn ? withAlpha(ownInk, 0.70) : withAlpha(onBubble, 0.50)));
        contentW = std::max(contentW, t.size.width());
        const qreal h = t.size.height();
        content.push_back({std::move(t), QPointF(0, y)});
        y += h;
    }
    if (!v.sendStatus.isEmpty()) {
        y += 4;
        L::Text t = label(v.sendStatus, font(11, QFont::Normal, true), mutedOn);
        contentW = std::max(contentW, t.size.width());
        const qreal h = t.size.height();
        content.push_back({std::move(t), QPointF(0, y)});
        y += h;
    }
    if (it.message.isPinned) {
        y += 6;
        const QColor primary = v.isOwn ? ownInk : argb(st.context.theme.primary);
        L::Text a = label(QStringLiteral("Mensaje fijado"), font(11, QFont::Medium), primary);
        std::optional<L::Text> by;
        // The name of who pinned the message may be unset or empty; the banner then has its first
        // text only.
        if (it.message.pinnedBy && !it.message.pinnedBy->isEmpty())
            by = label(QStringLiteral("por ") + *it.message.pinnedBy, font(10, QFont::Normal, true),
                       withAlpha(v.isOwn ? ownInk : st.textSecondary(), 0.70));
        const qreal h = a.size.height() + 6;
        // Padding 8, pin 13, gap 6, the first text, 6 and the second text if there is one, padding
        // 8. Texts of 76 and 50 make 167. The first text starts at 8 + 13 + 6 = 27, so a change to
        // these numbers has to reach the positions below too.
        const qreal w = 8 + 13 + 6 + a.size.width() + (by ? 6 + by->size.width() : 0) + 8;
        L::Box banner;
        banner.rect = QRectF(0, y, w, h);
        banner.radius = 6;
        banner.fill = withAlpha(primary, v.isOwn ? 0.18 : 0.10);
        innerBoxes.push_back(banner);
        innerIcons.push_back({L::Icon::pin, QRectF(8, y + (h - 13) / 2, 13, 13), primary});
        const qreal aw = a.size.width();
        content.push_back({std::move(a), QPointF(27, y + 3)});
        if (by) {
            const qreal bh = by->size.height();
            content.push_back({std::move(*by), QPointF(27 + aw + 6, y + (h - bh) / 2)});
        }
        contentW = std::max(contentW, w);
        y += h;
    }
    if (it.message.isEdited)
        statusLine(L::Icon::edit, mutedOn, QStringLiteral("editado"), font(11, QFont::Normal, true),
                   mutedOn);
    // Read receipts appear only outside channels, for a message that has an id and at least one
    // reader.
    if (!v.isChannel && it.message.messageId && !it.message.readBy.isEmpty())
        statusLine(L::Icon::doubleCheck,
                   v.isOwn ? withAlpha(ownInk, 0.85)
                           : withAlpha(argb(st.context.theme.primary), 0.70),
                   MessageRows::readReceiptText(int(it.message.readBy.size())),
                   font(11, QFont::Normal, true), mutedOn);

    // Content 120 wide gives a bubble of 148. In a row of 400 with an avatar of 48, an own bubble
    // then starts at 400 - 12 - 60 - 148 = 180 and ends at 328, which leaves 12 to the avatar at
    // 340.
    const qreal bubbleW = std::min(maxBubble, std::ceil(contentW) + 2 * padH);
    const qreal bubbleH = y + 2 * padV;
    const qreal top = y0 + mv;
    qreal bx = 0;
    if (v.isOwn)
        bx = W - side - avatarSpace - bubbleW;
    else
        bx = side + (leftAvatar ? A + 12 : 0);

    L::Box bubble;
    bubble.rect = QRectF(bx, top, bubbleW, bubbleH);
    bubble.radius = 20;
    bubble.smallRadius = 4;
    // Corners are numbered as in roundedPath: 2 is the bottom right and 3 the bottom left, so the
    // sharper corner is the lower one on the sender's side.
    bubble.smallCorner = v.isOwn ? 2 : 3;
    if (v.isOwn) {
        const QColor p = argb(st.context.theme.primary);
        QLinearGradient g(bubble.rect.topLeft(), bubble.rect.bottomRight());
        g.setColorAt(0, p);
        g.setColorAt(1, withAlpha(p, 0.90));
        bubble.fill = g;
    } else if (v.isRobot) {
        QLinearGradient g(bubble.rect.topLeft(), bubble.rect.bottomRight());
        g.setColorAt(0, argb(0xFFFFF8DC));
        g.setColorAt(1, argb(0xFFFFFACD));
        bubble.fill = g;
        bubble.border = QPen(withAlpha(argb(0xFFFFD700), 0.40), 2);
    } else {
        // The surface fading to 95 % over the bubble is not visible at this size: one fill.
        bubble.fill = argb(st.context.theme.surface);
        bubble.border = QPen(withAlpha(textC, 0.10), 1);
    }
    // The bubble goes into the list before its inner boxes; the other way round it would be
    // painted over them.
    out.boxes.push_back(bubble);

    // Leads from the inner coordinates to those of the row: the bubble's corner plus its paddings.
    // Boxes, avatars, icons, texts, the header target and the add-reaction icon must all use this
    // one shift to stay aligned.
    const QPointF shift(bx + padH, top + padV);
    for (L::Box b : innerBoxes) {
        b.rect.translate(shift);
        out.boxes.push_back(b);
    }
    for (L::Avatar a : innerAvatars) {
        a.rect.translate(shift);
        out.avatars.push_back(a);
    }
    for (L::Icon i : innerIcons) {
        i.rect.translate(shift);
        out.icons.push_back(i);
    }
    for (Placed &p : content)
        place(std::move(p.text), shift.x() + p.at.x(), shift.y() + p.at.y());
    out.targets.push_back({L::Target::sender, headerRect.translated(shift), it.message.nick});
    if (addIcon)
        addReactionIcon(bx + bubbleW - padH, shift.y() + iconLineTop, lastLineH, mutedOn);
    // Chips hang under the bubble, from its left edge.
    const qreal chipsH = reactions(bx, top + bubbleH, v.isOwn ? bubbleW : maxBubble);

    // The avatars are level with the bottom of the bubble, not with the chips below it: for a
    // bubble from 8 to 108 and an avatar of 48 the top is at 60.
    const qreal avatarTop = top + bubbleH - A;
    if (leftAvatar) {
        out.targets.push_back({L::Target::sender, QRectF(side, avatarTop, A, A), it.message.nick});
        const QColor from = v.isRobot ? argb(0xFFFFD700) : argb(v.nickColour);
        const QColor to = v.isRobot ? argb(0xFFFFA500) : withAlpha(argb(v.nickColour), 0.70);
        avatar(QRectF(side, avatarTop, A, A), from, to,
               v.prominent() ? std::optional<QString>(v.roleBadge) : std::nullopt,
               withAlpha(v.isRobot ? argb(0xFFFFD700) : argb(v.nickColour), 0.35),
               v.isRobot ? QPen(argb(0xFFFFD700), 2) : QPen(Qt::NoPen));
    }
    if (rightAvatar) {
        const QColor p = argb(st.context.theme.primary);
        // "Y" while the user has no nick yet.
        const std::optional<QString> own = st.context.ownNick.isEmpty()
                                               ? std::optional<QString>(QStringLiteral("Y"))
                                               : std::nullopt;
        // Goes through avatarFor with the own nick, since avatar() would use the nick in the
        // message.
        out.avatars.push_back(avatarFor(QRectF(W - side - A, avatarTop, A, A),
                                        st.context.ownNick, p, withAlpha(p, 0.80), own,
                                        withAlpha(p, 0.35)));
    }
    return bubbleH + chipsH + 2 * mv;
}

// Stacks the parts of the row downwards, handing each helper the y reached so far. The kinds
// exclude one another and are tested in this order: service card, radio card, system line,
// ordinary message. Only the last has a quote above and an answer count below.
void Builder::build()
{
    // A hidden row keeps its lists empty and a height of 0, so paint() returns at once and
    // targetAt finds nothing.
    if (it.group.hidden) {
        out.m_height = 0;
        return;
    }
    qreal y = 0;
    if (it.group.dayStart)
        y += daySeparator(y);
    // Taken below the day separator, so that a mention does not tint the separator as well.
    const qreal rowTop = y;
    if (it.card) {
        y += nickServiceCard(y);
    } else if (it.values.radioCard != RadioBotLines::CardKind::none) {
        y += radioCard(y);
    } else if (it.message.isSystem) {
        y += systemLine(y);
    } else {
        y += quoteCard(y);
        switch (st.format) {
        case MessageFormat::compact:
            y += compactRow(y);
            break;
        case MessageFormat::plain:
            y += plainRow(y);
            break;
        case MessageFormat::bubble:
            y += bubbleRow(y);
            break;
        }
        y += replyBadge(y);
    }
    // Has to come after the row is built: the insert at the front shifts each index, and plainRow
    // and radioCard work with indexes into the boxes while they run. At the front of the list the
    // two boxes are painted first, the tint before the bar.
    if (it.mentionsUser) {
        // Under everything else of the row: a tint and a bar on the left.
        const QColor accent = argb(st.context.theme.accent);
        L::Box tint;
        tint.rect = QRectF(0, rowTop, W, y - rowTop);
        tint.fill = over(accent, 0.08, argb(st.context.theme.background));
        L::Box bar;
        bar.rect = QRectF(0, rowTop, 3, y - rowTop);
        bar.fill = accent;
        out.boxes.insert(out.boxes.begin(), {tint, bar});
    }
    // Rounded up to whole pixels, so that a fraction at the bottom is not cut off.
    out.m_height = int(std::ceil(y));
}

MessageRowLayout::Text Builder::clampedText(const QString &content, const QFont &fnt,
                                            const QColor &colour, qreal width,
                                            int maxLines) const
{
    // A text that fits costs a single layout, and only a longer one goes through the search below.
    L::Text t = text(content, fnt, colour, width);
    if (t.layout->lineCount() <= maxLines)
        return t;
    // The longest start that still fits, found by halving.
    qsizetype lo = 0;
    // `lo` is a length taken to fit and `hi` the longest still possible. The middle is rounded up,
    // so that lo = mid makes progress even when hi is lo + 1; rounded down, the loop would not
    // end. A text of 100 characters needs about 7 trial layouts.
    qsizetype hi = content.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (text(content.left(mid) + QStringLiteral("…"), fnt, colour, width).layout->lineCount() <=
            maxLines)
            lo = mid;
        else
            hi = mid - 1;
    }
    // Spaces at the cut are trimmed before the ellipsis is added. If not even one character fits,
    // the ellipsis stands alone.
    return text(content.left(lo).trimmed() + QStringLiteral("…"), fnt, colour, width);
}

qreal Builder::radioCard(qreal y0)
{
    using K = RadioBotLines::CardKind;
    const K kind = it.values.radioCard;
    const RadioBotLines::CardTexts texts = RadioBotLines::cardTexts(kind, it.message.message);
    const QColor white(Qt::white);
    const qreal margin = 6;
    const qreal pad = 12;
    const qreal cardX = 12;
    // Takes the row's width less 12 on either side, but no more than 620 and no less than 160.
    const qreal cardW = std::max<qreal>(160, std::min<qreal>(W - 24, 620));
    const qreal badge = 40;
    const qreal top = y0 + margin;
    const qreal textX = cardX + pad + badge + 12;
    std::optional<L::Text> time;
    if (st.context.settings.showTimestamp && !it.values.timeText.isEmpty()) {
        QFont tf = font(11);
        time = label(it.values.timeText, tf, withAlpha(white, 0.6));
    }
    // The texts end 10 px to the left of the time. At W 400 the card is 376 wide and the texts
    // start at 12 + 12 + 40 + 12 = 76; with a time 30 wide, 12 + 376 - 12 - 76 - 40 = 260 remain.
    const qreal textW =
        std::max<qreal>(60, cardX + cardW - pad - textX - (time ? time->size.width() + 10 : 0));

    // The heading: an optional red "EN VIVO" tag, then the small letter-spaced title.
    const auto firstBox = qsizetype(out.boxes.size());
    qreal y = top + pad;
    qreal headX = textX;
    // Draws the optional tag and the title on one line, each centred or level within it, and moves
    // y to the first line of text. The title is cut at the right edge of the texts, less the width
    // the tag took. The tag's box goes straight into the row, which is why the card has to be
    // inserted under it later.
    auto heading = [&](const QString &title, std::optional<double> liveTagOpacity) {
        qreal h = 0;
        if (liveTagOpacity) {
            L::Text tag = label(QStringLiteral("EN VIVO"), font(9, QFont::Bold), white);
            L::Box b;
            b.rect = QRectF(headX, y, tag.size.width() + 10, tag.size.height() + 2);
            b.radius = 4;
            b.fill = withAlpha(QColor(0xF4, 0x43, 0x36), *liveTagOpacity);
            out.boxes.push_back(b);
            h = b.rect.height();
            place(std::move(tag), headX + 5, y + 1);
            headX += b.rect.width() + 8;
        }
        QFont hf = font(10, QFont::Bold);
        hf.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        L::Text t = label(title, hf, withAlpha(white, 0.8), textX + textW - headX);
        h = std::max(h, t.size.height());
        const qreal ty = y + (h - t.size.height()) / 2;
        place(std::move(t), headX, ty);
        y += h + 4;
    };
    // Places one text under the last and moves y past it with a gap of 2. It shares y with the
    // heading, so heading() has to be called first.
    auto line = [&](L::Text t) {
        const qreal h = t.size.height();
        place(std::move(t), textX, y);
        y += h + 2;
    };

    // Defaults for the badge and the card; each kind below changes only what differs. An invalid
    // `glow` means the ordinary dark shadow.
    QColor badgeFill = withAlpha(white, 0.12);
    QString badgeGlyph = QStringLiteral("🎧");
    bool roundBadge = true;
    bool ring = false;
    QList<std::pair<qreal, QColor>> stops;
    QColor glow;
    switch (kind) {
    case K::nowPlaying: {
        heading(QStringLiteral("AHORA SONANDO"), 0.85);
        const QFont bold = font(15, QFont::Bold);
        // Without a lead, the rest of the message stands alone and takes the bold font.
        if (texts.lead.isEmpty()) {
            line(clampedText(texts.rest, bold, white, textW, 4));
        } else {
            line(clampedText(texts.lead, bold, white, textW, 4));
            line(clampedText(texts.rest, font(13), withAlpha(white, 0.85), textW, 4));
        }
        badgeGlyph = QStringLiteral("📻");
        roundBadge = false;
        stops = {{0, QColor(0x1A, 0x1A, 0x1A)}, {1, QColor(0x33, 0x33, 0x33)}};
        break;
    }
    case K::djLive:
        heading(QStringLiteral("DJ AL AIRE"), 0.9);
        line(clampedText(texts.djName, font(18, QFont::Bold), white, textW, 4));
        line(text(QStringLiteral("¡Está en directo en Vexaria Radio!"), font(13),
                  withAlpha(white, 0.85), textW));
        ring = true;
        stops = {{0, QColor(0x1A, 0x0A, 0x2E)},
                 {0.5, QColor(0x4A, 0x14, 0x8C)},
                 {1, QColor(0x7B, 0x1F, 0xA2)}};
        glow = QColor(0x7B, 0x1F, 0xA2, 110);
        break;
    case K::automated: {
        heading(QStringLiteral("VEXARIA RADIO"), std::nullopt);
        const QString content = texts.djName + QStringLiteral(" se desconectó");
        QTextLayout::FormatRange name;
        name.start = 0;
        name.length = int(texts.djName.size());
        name.format.setFontWeight(QFont::Bold);
        name.format.setForeground(white);
        QTextLayout::FormatRange rest;
        // Starts where the name ends, so the two ranges cover the whole line and each part has its
        // colour.
        rest.start = name.length;
        rest.length = int(content.size()) - name.length;
        rest.format.setForeground(white);
        line(text(content, font(14), white, textW, 0, {name, rest}));
        line(text(QStringLiteral("Ahora suena música automatizada."), font(13, QFont::Normal, true),
                  withAlpha(white, 0.8), textW));
        stops = {{0, QColor(0x1A, 0x1A, 0x1A)},
                 {0.5, QColor(0x37, 0x47, 0x4F)},
                 {1, QColor(0x54, 0x6E, 0x7A)}};
        break;
    }
    case K::welcome:
        heading(QStringLiteral("📻 VEXARIA RADIO"), std::nullopt);
        line(text(texts.welcome, font(14), white, textW));
        badgeGlyph = QStringLiteral("🪐");
        stops = {{0, QColor(0x2C, 0x1A, 0x4D)},
                 {0.5, QColor(0x5B, 0x2A, 0x86)},
                 {1, QColor(0x8E, 0x44, 0xAD)}};
        glow = QColor(0x8E, 0x44, 0xAD, 110);
        break;
    // build() does not call this function for `none`. Nothing has been placed up to here, so
    // returning 0 leaves the row untouched.
    case K::none:
        return 0;
    }
    const qreal cardH = std::max(y - 2 + pad, badge + 2 * pad) - top;

    L::Box card;
    card.rect = QRectF(cardX, top, cardW, cardH);
    card.radius = 14;
    QLinearGradient g(card.rect.topLeft(), card.rect.bottomRight());
    for (const auto &[at, colour] : stops)
        g.setColorAt(at, colour);
    card.fill = g;
    card.shadow = glow.isValid() ? glow : QColor(0, 0, 0, 60);
    // Under the tags and texts placed above.
    out.boxes.insert(out.boxes.begin() + firstBox, card);

    L::Box b;
    b.rect = QRectF(cardX + pad, top + pad, badge, badge);
    b.radius = roundBadge ? badge / 2 : 10;
    b.fill = badgeFill;
    if (ring)
        b.border = QPen(QColor(0xF4, 0x43, 0x36), 2);
    // Appended after the card was inserted further up the list, so it is painted over the card.
    out.boxes.push_back(b);
    L::Text glyph = label(badgeGlyph, font(20), white);
    const QPointF glyphAt(b.rect.center().x() - glyph.size.width() / 2,
                          b.rect.center().y() - glyph.size.height() / 2);
    place(std::move(glyph), glyphAt.x(), glyphAt.y());
    // Measured at the start, because the texts had to leave room for it, and placed here against
    // the right padding.
    if (time) {
        const qreal tx = cardX + cardW - pad - time->size.width();
        place(std::move(*time), tx, top + pad);
    }
    return cardH + margin * 2;
}

// ---- Painting ----

QPainterPath roundedPath(const MessageRowLayout::Box &b)
{
    QPainterPath path;
    // A negative smallCorner means four equal corners, and addRoundedRect covers that case.
    if (b.smallCorner < 0) {
        path.addRoundedRect(b.rect, b.radius, b.radius);
        return path;
    }
    const QRectF r = b.rect;
    // Corners are numbered clockwise from the top left, 0 to 3. Each radius is held to half of
    // either side, so the arcs of neighbouring corners cannot overlap: a radius of 20 in a box 30
    // high becomes 15.
    auto rad = [&](int corner) {
        return std::min(
            {corner == b.smallCorner ? b.smallRadius : b.radius, r.width() / 2, r.height() / 2});
    };
    const qreal tl = rad(0), tr = rad(1), br = rad(2), bl = rad(3);
    // Walks clockwise from the end of the top-left arc. arcTo counts angles anticlockwise from
    // three o'clock, so each corner sweeps by -90, and the square it is given is twice the radius
    // wide.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

// The corner radii of a box, each bounded by half its sides: top-left, top-right, bottom-right,
// bottom-left.
std::array<qreal, 4> radii(const MessageRowLayout::Box &b)
{
    // The bounds are those of roundedPath, so a box has the same corners whether it is painted
    // whole or in pieces.
    std::array<qreal, 4> r{};
    for (int corner = 0; corner < 4; ++corner)
        r[corner] = std::min({corner == b.smallCorner ? b.smallRadius : b.radius,
                              b.rect.width() / 2, b.rect.height() / 2});
    return r;
}

// The top (or bottom) end of a box down (or up) to the row `cut`: closed for the fill, open
// (the two sides and the corners only) for the border.
QPainterPath capPath(const MessageRowLayout::Box &b, bool top, qreal cut, bool closed)
{
    const QRectF r = b.rect;
    // `cut` must lie beyond the corner arcs; paintTallBox ensures this by using the largest
    // radius. Both ends run clockwise along the outline and start and finish at the cut, so the
    // open path leaves out just the cut edge, where a border would draw a line across the box.
    const auto [tl, tr, br, bl] = radii(b);
    QPainterPath path;
    if (top) {
        path.moveTo(r.left(), cut);
        path.lineTo(r.left(), r.top() + tl);
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
        path.lineTo(r.right() - tr, r.top());
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
        path.lineTo(r.right(), cut);
    } else {
        path.moveTo(r.right(), cut);
        path.lineTo(r.right(), r.bottom() - br);
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
        path.lineTo(r.left() + bl, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
        path.lineTo(r.left(), cut);
    }
    if (closed)
        path.closeSubpath();
    return path;
}

// A rectangle filled in stripes: the raster engine hands a fill of many rows to worker threads,
// and waking them costs more than filling a row's few pixels.
void fillInStripes(QPainter *p, const QRectF &rect, const QBrush &brush)
{
    // A rectangle 100 high becomes four stripes of 24 and one of 4. A gradient brush follows the
    // painter's coordinates and not the rectangle being filled, so it runs through the stripes
    // unbroken.
    constexpr qreal kStripe = 24;
    for (qreal y = rect.top(); y < rect.bottom(); y += kStripe)
        p->fillRect(QRectF(rect.left(), y, rect.width(), std::min(kStripe, rect.bottom() - y)),
                    brush);
}

// Tall boxes (cards, bubbles, tints) are drawn as their two rounded ends and a plain band
// between, filled in stripes (see fillInStripes).
bool paintTallBox(QPainter *p, const MessageRowLayout::Box &b)
{
    // Returns false without having drawn anything when the caller has to paint the box whole: if
    // it has a shadow, or if fewer than 48 px would lie between its rounded ends. With a radius of
    // 20 a box must be at least 88 high to be split.
    const auto rad = radii(b);
    // The largest radius sets both cuts, so the band between them has straight sides even when the
    // corners differ, as a bubble's do.
    const qreal r = *std::max_element(rad.begin(), rad.end());
    if (b.shadow.isValid() || b.rect.height() < 2 * r + 48)
        return false;
    // A square box without a border, such as the tint of a mention, has no ends to draw and is
    // filled in stripes alone.
    if (r <= 0 && b.border.style() == Qt::NoPen) {
        fillInStripes(p, b.rect, b.fill);
        return true;
    }
    // The cuts are rounded towards the middle, so they clear the arcs and lie on whole
    // coordinates: a box from 10.5 to 210.5 with a radius of 20 is cut at 31 and 190.
    const qreal topCut = std::ceil(b.rect.top() + r);
    const qreal bottomCut = std::floor(b.rect.bottom() - r);
    const QRectF band(b.rect.left(), topCut, b.rect.width(), bottomCut - topCut);
    p->setPen(Qt::NoPen);
    p->setBrush(b.fill);
    p->drawPath(capPath(b, true, topCut, true));
    p->drawPath(capPath(b, false, bottomCut, true));
    fillInStripes(p, band, b.fill);
    // The border follows the fill, or the fill would cover its inner half. The ends are stroked as
    // open paths; the straight sides are narrow fills centred on the edges, as a pen would draw
    // them: a width of 2 at x = 12 covers 11 to 13.
    if (b.border.style() != Qt::NoPen) {
        p->setBrush(Qt::NoBrush);
        p->setPen(b.border);
        p->drawPath(capPath(b, true, topCut, false));
        p->drawPath(capPath(b, false, bottomCut, false));
        const qreal w = b.border.widthF();
        fillInStripes(p, QRectF(b.rect.left() - w / 2, topCut, w, band.height()), b.border.brush());
        fillInStripes(p, QRectF(b.rect.right() - w / 2, topCut, w, band.height()),
                      b.border.brush());
    }
    return true;
}

// Draws the figure in fractions of the width, so it scales with the icon. It leaves the painter's
// pen and brush changed; paintIcon saves the painter before the call and restores it at the end.
void paintPerson(QPainter *p, const QRectF &r, const QColor &c)
{
    p->setPen(Qt::NoPen);
    p->setBrush(c);
    const qreal w = r.width();
    const QRectF head(r.left() + w * 0.22, r.top() + w * 0.05, w * 0.36, w * 0.36);
    p->drawEllipse(head);
    QPainterPath body;
    const QRectF torso(r.left() + w * 0.04, r.top() + w * 0.50, w * 0.72, w * 0.70);
    body.moveTo(torso.left(), r.bottom() - w * 0.06);
    body.arcTo(torso, 180, -180);
    body.lineTo(torso.left(), r.bottom() - w * 0.06);
    body.closeSubpath();
    p->drawPath(body);
}

void paintIcon(QPainter *p, const MessageRowLayout::Icon &icon)
{
    using I = MessageRowLayout::Icon;
    const QRectF r = icon.rect;
    const qreal w = r.width();
    p->save();
    // The stroke grows with the icon but does not go below 1.4: an icon of 24 gets about 2.7, and
    // one of 9 gets 1.4.
    QPen pen(icon.color, std::max<qreal>(1.4, w / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (icon.kind) {
    // The three kinds share the figure and differ in the mark: personAdded gets both strokes of a
    // plus, personRemoved only the horizontal one, and personOff a line across the whole icon.
    case I::personAdded:
    case I::personOff:
    case I::personRemoved: {
        paintPerson(p, QRectF(r.left() - w * 0.05, r.top(), w * 0.8, w), icon.color);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        const QPointF c(r.left() + w * 0.86, r.top() + w * 0.42);
        const qreal d = w * 0.16;
        if (icon.kind != I::personOff)
            p->drawLine(QPointF(c.x() - d, c.y()), QPointF(c.x() + d, c.y()));
        if (icon.kind == I::personAdded)
            p->drawLine(QPointF(c.x(), c.y() - d), QPointF(c.x(), c.y() + d));
        if (icon.kind == I::personOff)
            p->drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.bottom()));
        break;
    }
    case I::infoOutline:
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(r.adjusted(w * 0.06, w * 0.06, -w * 0.06, -w * 0.06));
        p->drawLine(QPointF(r.center().x(), r.top() + w * 0.44),
                    QPointF(r.center().x(), r.top() + w * 0.74));
        // With a round-capped pen a single point comes out as a dot as wide as the stroke.
        p->drawPoint(QPointF(r.center().x(), r.top() + w * 0.28));
        break;
    case I::pin: {
        p->setPen(pen);
        p->setBrush(icon.color);
        p->drawEllipse(QRectF(r.left() + w * 0.3, r.top(), w * 0.45, w * 0.45));
        p->drawLine(QPointF(r.left() + w * 0.52, r.top() + w * 0.4),
                    QPointF(r.left() + w * 0.35, r.bottom()));
        break;
    }
    case I::edit:
        p->setPen(pen);
        p->drawLine(QPointF(r.left() + w * 0.15, r.bottom() - w * 0.15),
                    QPointF(r.right() - w * 0.15, r.top() + w * 0.15));
        p->drawLine(QPointF(r.left() + w * 0.1, r.bottom()),
                    QPointF(r.left() + w * 0.4, r.bottom()));
        break;
    case I::doubleCheck:
        p->setPen(pen);
        p->drawPolyline(QPolygonF{QPointF(r.left(), r.center().y()),
                                  QPointF(r.left() + w * 0.25, r.bottom() - w * 0.2),
                                  QPointF(r.left() + w * 0.65, r.top() + w * 0.2)});
        p->drawPolyline(QPolygonF{QPointF(r.left() + w * 0.38, r.bottom() - w * 0.2),
                                  QPointF(r.right(), r.top() + w * 0.2)});
        break;
    }
    p->restore();
}

} // namespace

QFont MessageRowStyle::font(double px, int weight, bool italic) const
{
    // Starts from a copy of the base font and so keeps its family. Sizes are rounded to whole
    // pixels: 13 * 1.1 = 14.3 gives 14, with a floor of 1 because setPixelSize takes only positive
    // sizes. Setting pixels and not points also matters to Builder::text, which reads pixelSize()
    // back.
    QFont f = baseFont;
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

// The result is const and shared: a finished row is only painted and queried. Widths under 120 are
// raised to 120, so the margins and paddings subtracted by the builders leave something to work
// with. On an exception the half-built layout is replaced by a fresh one, so none of its boxes or
// targets remain.
std::shared_ptr<const MessageRowLayout>
MessageRowLayout::build(const MessageRowItem &item, const MessageRowStyle &style, int width)
{
    auto layout = std::make_shared<MessageRowLayout>();
    try {
        Builder(item, style, std::max(width, 120), *layout).build();
    } catch (const std::exception &) {
        // A row that cannot be built leaves a gap of no height; the others are unaffected.
        layout = std::make_shared<MessageRowLayout>();
    }
    return layout;
}

void MessageRowLayout::paint(QPainter *p, const QPointF &origin) const
{
    // A height of 0 belongs to a hidden row or to one whose build failed.
    if (m_height <= 0)
        return;
    p->save();
    p->translate(origin);
    p->setRenderHint(QPainter::Antialiasing, true);
    // The layers are painted as boxes, lines, avatars, icons and texts, each list from front to
    // back. A box can therefore never cover a text, and between boxes the order of appending
    // decides.
    for (const Box &b : boxes) {
        if (paintTallBox(p, b))
            continue;
        const QPainterPath path = roundedPath(b);
        if (b.shadow.isValid()) {
            // A soft shadow: a translucent copy of the shape, slightly lower and wider.
            p->setPen(Qt::NoPen);
            p->setBrush(b.shadow);
            Box grown = b;
            grown.rect = b.rect.adjusted(-1, 1, 1, 2.5);
            p->drawPath(roundedPath(grown));
        }
        p->setPen(b.border);
        p->setBrush(b.fill);
        p->drawPath(path);
    }
    for (const Line &l : lines) {
        p->setPen(l.pen);
        p->drawLine(l.line);
    }
    for (const Avatar &a : avatars) {
        AvatarTile::paintLive(*p, a.rect.topLeft(), a.tile);
    }
    for (const Icon &i : icons)
        paintIcon(p, i);
    // Emoji images are rendered for the pixel ratio of the device being painted on; without a
    // device the ratio is taken as 1.
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // The layout itself draws only blanks where emoji belong. The emoji go on top, at the places
    // text() noted relative to the layout's origin.
    auto drawText = [&](const Text &t, const QPointF &at) {
        t.layout->draw(p, at);
        if (t.emoji) {
            for (const Emoji &e : *t.emoji)
                EmojiGlyphs::paint(p, at + e.pos, e, dpr);
        }
    };
    for (const Text &t : texts_) {
        if (t.parts) {
            // Boxes, spinners, pictures and live media of a body go under its text, and the texts
            // of its parts go over it. Their rectangles are relative to the text, so each is
            // shifted by t.pos.
            for (const Box &b : t.parts->boxes) {
                p->setPen(b.border);
                p->setBrush(b.fill);
                p->drawRoundedRect(b.rect.translated(t.pos), b.radius, b.radius);
            }
            for (const BodyParts::Spinner &s : t.parts->spinners)
                paintLoadingSpinner(p, s.rect.translated(t.pos), s.color);
            for (const BodyParts::Picture &pic : t.parts->pictures) {
                const QRectF r = pic.rect.translated(t.pos);
                // Scales the image to cover the rectangle and cuts the overhang evenly. An image
                // of 400 by 200 in a rectangle of 100 by 100 scales to 200 by 100, so the crop is
                // 400 * 100 / 200 = 200 wide and 200 high, taken from x = 100.
                const QSizeF scaled = QSizeF(pic.image.size()).scaled(r.size(),
                                                                      Qt::KeepAspectRatioByExpanding);
                const QSizeF crop(pic.image.width() * r.width() / scaled.width(),
                                  pic.image.height() * r.height() / scaled.height());
                const QRectF source(QPointF((pic.image.width() - crop.width()) / 2,
                                            (pic.image.height() - crop.height()) / 2),
                                    crop);
                // The card's rounded top corners clip the picture.
                QPainterPath clip;
                // When only the top is rounded, the clip reaches 16 px below the picture, so its
                // lower corners fall outside and the bottom edge stays square. That works for
                // radii up to 16. IntersectClip keeps any clip the caller has set, and the restore
                // below removes this one before the next picture.
                clip.addRoundedRect(pic.allCorners ? r : r.adjusted(0, 0, 0, 16), pic.radius,
                                    pic.radius);
                p->save();
                p->setClipPath(clip, Qt::IntersectClip);
                p->drawImage(r, pic.image, source);
                p->restore();
            }
            for (const BodyParts::Live &l : t.parts->live) {
                if (l.kind == BodyParts::Live::gif) {
                    InlineMedia::paintGif(*p, l.rect.translated(t.pos), l.url, l.radius);
                } else if (l.kind == BodyParts::Live::video) {
                    // The play mark and the caption strip go again over the first frame.
                    if (InlineMedia::paintVideoPoster(*p, l.rect.translated(t.pos), l.url)) {
                        p->setPen(Qt::NoPen);
                        p->setBrush(QColor(255, 255, 255, 60));
                        p->drawEllipse(l.times.translated(t.pos));
                        p->setBrush(QColor(0, 0, 0, 170));
                        p->drawRoundedRect(l.strip.translated(t.pos), l.radius, l.radius);
                    }
                } else
                    InlineMedia::paintAudio(*p, l.rect.translated(t.pos),
                                            l.times.translated(t.pos), l.url, l.font, l.colour);
            }
        }
        drawText(t, t.pos);
        if (t.parts) {
            for (const Text &part : t.parts->texts)
                drawText(part, t.pos + part.pos);
        }
    }
    p->restore();
}

const MessageRowLayout::Target *MessageRowLayout::targetAt(const QPointF &pos) const
{
    // `pos` is in row coordinates, without the origin given to paint(). Where targets overlap, the
    // one recorded first wins, so the builders' order of recording is part of the behaviour. The
    // pointer is valid as long as the layout is, and null means that nothing was hit.
    for (const Target &t : targets) {
        if (t.rect.contains(pos))
            return &t;
    }
    return nullptr;
}

namespace {

// The row's texts with the parts of markdown bodies, each at its place in the row.
std::vector<MessageRowLayout::Text> allTexts(const std::vector<MessageRowLayout::Text> &texts)
{
    // Works on copies, so shifting the parts leaves the row itself unchanged, while the copies
    // share their layouts. A text comes before its own parts, which matters to the lookups that
    // take the first match.
    std::vector<MessageRowLayout::Text> out;
    for (const MessageRowLayout::Text &t : texts) {
        out.push_back(t);
        if (t.parts) {
            for (MessageRowLayout::Text part : t.parts->texts) {
                part.pos += t.pos;
                out.push_back(std::move(part));
            }
        }
    }
    return out;
}

} // namespace

QStringList MessageRowLayout::texts() const
{
    QStringList out;
    for (const Text &t : allTexts(texts_))
        out.append(t.plain);
    return out;
}

// Takes the first text that equals the argument exactly and has formats, and returns the colour of
// its first range; later ranges are not looked at. Without a match the colour is invalid.
QColor MessageRowLayout::colorOfText(const QString &text) const
{
    for (const Text &t : allTexts(texts_)) {
        if (t.plain == text && t.layout && !t.layout->formats().isEmpty())
            return t.layout->formats().first().format.foreground().color();
    }
    return {};
}

// Returns one colour per format range, in the order of the ranges, and stops at the first matching
// text. nameLabel gives a coloured name one range per letter, with a surrogate pair counting as
// one, so such a name yields its letters' colours. Without a match the list is empty.
QList<QColor> MessageRowLayout::letterColoursOfText(const QString &text) const
{
    QList<QColor> out;
    for (const Text &t : allTexts(texts_)) {
        if (t.plain == text && t.layout) {
            for (const QTextLayout::FormatRange &r : t.layout->formats())
                out.append(r.format.foreground().color());
            break;
        }
    }
    return out;
}

// For a text with parts the height comes from its own lines, because `size` is what the rows
// advance by and has to count the parts too. The width is taken from `size` in either case.
// Without a match the rectangle is empty.
QRectF MessageRowLayout::rectOfText(const QString &text) const
{
    for (const Text &t : allTexts(texts_)) {
        if (t.plain == text)
            return QRectF(t.pos, t.parts && t.layout->lineCount() > 0
                                     ? QSizeF(t.size.width(), t.layout->boundingRect().height())
                                     : t.size);
    }
    return {};
}

// Takes effect for all rows at once, also for those already built. Widths come from the font's
// metrics and pictures are looked up while painting, so a row needs a repaint but no new layout.
// The store is not owned here; passing null, or destroying the store later, brings the glyphs
// back.
void MessageRowLayout::setEmojiPictures(EmojiPictureStore *store)
{
    EmojiGlyphs::pictures() = store;
}
