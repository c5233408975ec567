/*
 * Turns a message holding media links, a conference link or an inline data image into one laid-out
 * body, and draws the turning arc shown while a picture loads. buildMediaBody() picks the kind of
 * body and drives a Column, which stacks text, pictures, players and buttons downwards from y = 0.
 * Each piece records its drawing parts and clickable areas in one shared BodyParts, which finish()
 * hands over together with the total size. Pictures come from the LinkPreviewStore in whatever
 * state they have at that moment, so a body shows the loading or broken face until it is built
 * again. The spinner's angle is kept apart from the bodies, so it can advance without a new
 * layout.
 */
#include "ui/message/message_media_body.h"

#include "services/irc/irc_service.h"
#include "state/messages/irc_format.h"
#include "state/messages/link_preview_store.h"
#include "state/messages/message_links.h"
#include "state/messages/message_media.h"
#include "ui/message/message_body_text.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QUrl>
#include <cmath>

using L = MessageRowLayout;

namespace {

// One angle for every spinner, so they all turn in step. It has no lock: set it on the thread that
// paints.
double g_spinnerTurn = 0;

// Written as ARGB with the alpha in the top byte, because QColor::fromRgba() reads the alpha too.
constexpr quint32 kConferenceOrange = 0xFFFF9800;

// A body under construction. Each piece starts with gap(), places itself at the current y and then
// moves y and w on, so the order of calls is the order on screen. It keeps references to the style
// and the text maker and must not outlive them.
struct Column
{
    const MediaBodyStyle &style;
    const MessageTextMaker &make;
    // Already in final pixels, unlike the fixed sizes below, which are multiplied by f() before
    // they are compared with it.
    qreal width;
    std::shared_ptr<L::BodyParts> parts = std::make_shared<L::BodyParts>();
    // The bottom of what has been placed so far; zero means nothing has been placed, which gap()
    // relies on.
    qreal y = 0;
    // The widest right edge reached so far, which becomes the body's width and may be less than
    // the width offered.
    qreal w = 0;

    qreal f() const { return style.factor; }

    // The size is scaled and rounded to whole pixels: 13 at a factor of 1.25 is 16.25, so 16. The
    // floor of 1 is there because QFont rejects a pixel size of zero or less.
    QFont font(int px, QFont::Weight weight = QFont::Normal) const
    {
        QFont fnt = style.base;
        fnt.setPixelSize(std::max(1, int(std::lround(px * f()))));
        fnt.setWeight(weight);
        return fnt;
    }

    // Space goes only between pieces: the first one stays at y = 0, so a body has no empty strip
    // on top.
    void gap(qreal g)
    {
        if (y > 0)
            y += g * f();
    }

    // A piece of text as a plain body (links and emoji), robots' cleaned.
    void text(const QString &piece)
    {
        // Blanks around a piece only border the media in a column.
        const QString plain = (style.robot ? IRCService::stripFormatting(piece, true)
                                           : IrcFormat::removeControlCharacters(piece))
                                  .trimmed();
        // Leaves before gap(), so blank text between two links adds neither a piece nor extra
        // space.
        if (plain.isEmpty())
            return;
        // The formats refer to positions in shown.text, not in the piece passed in, so the two
        // must go to the text maker together.
        const MessageBodyText shown =
            MessageBodyText::build(plain, style.text, style.isOwn, style.rainbow);
        L::Text t = make(shown.text, style.base, style.text, width, style.lineHeight,
                         shown.formats);
        gap(4);
        t.pos = QPointF(0, y);
        y += t.size.height();
        w = std::max(w, t.size.width());
        parts->texts.push_back(std::move(t));
    }

    // The tiles' fixed labels are laid out once per font and colour; a laid-out text is
    // never changed after, so rows share it.
    L::Text label(const QString &s, const QFont &fnt, const QColor &colour, qreal maxW) const
    {
        // Shared by all columns for the life of the program. Callers receive a copy, so setting
        // its position does not move the cached one.
        static QHash<QString, L::Text> shared;
        // The width limit is part of the key because it decides where the text is elided. The
        // separator keeps neighbouring fields from running together into the same key.
        const QString key = s + u'\x1f' + fnt.key() + u'\x1f' + QString::number(colour.rgba()) +
                            u'\x1f' + QString::number(maxW);
        if (const auto it = shared.constFind(key); it != shared.constEnd())
            return *it;
        const QFontMetricsF fm(fnt);
        L::Text t = make(fm.horizontalAdvance(s) > maxW ? fm.elidedText(s, Qt::ElideRight, maxW)
                                                        : s,
                         fnt, colour, 0, 0, {});
        // Conference links pass through here as well, so the number of different texts has no
        // natural end. Past 256 entries everything is dropped and laid out again on demand.
        if (shared.size() > 256)
            shared.clear();
        shared.insert(key, t);
        return t;
    }

    // A text larger than the rectangle sticks out equally on opposite sides; nothing is clipped
    // here.
    void centred(L::Text t, const QRectF &in)
    {
        t.pos = QPointF(in.center().x() - t.size.width() / 2,
                        in.center().y() - t.size.height() / 2);
        parts->texts.push_back(std::move(t));
    }

    // The returned box is a copy; changing it does not alter the one stored in the parts.
    L::Box box(const QRectF &r, qreal radius, const QColor &fill, const QPen &border = Qt::NoPen)
    {
        L::Box b;
        b.rect = r;
        b.radius = radius;
        b.fill = fill;
        b.border = border;
        parts->boxes.push_back(b);
        return b;
    }

    QPen thinBorder() const
    {
        QColor c = style.textSecondary;
        c.setAlpha(70);
        return QPen(c, 1);
    }

    // Closes a piece with its outer rectangle. Parts lying inside that rectangle need no call of
    // their own.
    void end(const QRectF &r)
    {
        y = r.bottom();
        w = std::max(w, r.right());
    }

    // A picture in a rounded box of at most maxW x maxH: the picture once it is decoded, a
    // "loading" face before, and the broken-picture face when it fails.
    void picture(const LinkPreviewStore::Picture &pic, qreal maxW, qreal maxH, qreal radius,
                 const QString &opens, int media = MessageMedia::none)
    {
        gap(8);
        const qreal bw = std::min(width, maxW * f());
        // The full box, used as it is while there is no picture; a decoded one usually gives
        // another height, so the row's height can change once it arrives.
        QSizeF size(bw, maxH * f());
        if (pic.status == LinkPreviewStore::Status::ready && !pic.image.isNull()) {
            // Fits the picture to the box, enlarging small ones too: in 300 x 200, a 1200 x 600
            // picture becomes 300 x 150 and a 30 x 30 one 200 x 200. The minimum then applies to
            // each side alone, so 3000 x 100 gives 300 x 10 and ends as 300 x 48.
            size = QSizeF(pic.image.size()).scaled(size, Qt::KeepAspectRatio);
            size = size.expandedTo(QSizeF(48, 48) * f());
        }
        const QRectF r(0, y, std::ceil(size.width()), std::ceil(size.height()));
        box(r, radius, style.surface, thinBorder());
        if (pic.status == LinkPreviewStore::Status::ready && !pic.image.isNull()) {
            L::BodyParts::Picture p;
            p.rect = r;
            p.image = pic.image;
            p.radius = radius;
            p.allCorners = true;
            parts->pictures.push_back(p);
        } else {
            // A picture marked ready but holding a null image also lands here and, not being in
            // loading state, gets the broken-picture face.
            const bool loading = pic.status == LinkPreviewStore::Status::loading;
            QRectF under = r;
            // Spinner and label sit on either side of the middle. In a box 200 high at y = 0 and
            // factor 1, the spinner spans 72 to 96 and the label's strip 100 to 124.
            if (loading) {
                const qreal d = 24 * f();
                parts->spinners.push_back(
                    {QRectF(r.center().x() - d / 2, r.center().y() - d - 4 * f(), d, d),
                     style.textSecondary});
                under.setTop(r.center().y());
                under.setHeight(24 * f());
            }
            centred(label(loading ? QStringLiteral("Cargando imagen...")
                                  : QStringLiteral("🖼 Imagen no disponible"),
                          font(12), style.textSecondary, r.width() - 16),
                    under);
        }
        if (media == MessageMedia::gif) {
            L::BodyParts::Live live;
            live.kind = L::BodyParts::Live::gif;
            live.rect = r;
            live.url = opens;
            live.radius = radius;
            parts->live.push_back(live);
        }
        // Without a target the picture is not clickable, as with data images, whose caller passes
        // an empty one.
        if (!opens.isEmpty())
            parts->links.push_back({r, opens, false, media});
        end(r);
    }

    // A dark tile with a play mark, over the video's first frame once it is known; a click
    // plays the video full screen.
    void video(const QString &url)
    {
        gap(8);
        const QRectF r(0, y, std::min(width, 300 * f()), 200 * f());
        box(r, 8, QColor(0, 0, 0), thinBorder());
        const qreal d = 56 * f();
        // Raised a little from the centre to balance the caption strip: at factor 1 the circle
        // spans 62 to 118 of the 200, and the strip starts at 170.
        const QRectF circle(r.center().x() - d / 2, r.center().y() - d / 2 - 10 * f(), d, d);
        box(circle, d / 2, QColor(255, 255, 255, 60));
        centred(label(QStringLiteral("▶"), font(26), Qt::white, d), circle);
        const QRectF strip(r.left(), r.bottom() - 30 * f(), r.width(), 30 * f());
        box(strip, 8, QColor(0, 0, 0, 170));
        // Only the network's own hosts are asked for a first frame: showing a message never
        // makes the player reach an address someone else chose.
        const QUrl link(url);
        // QUrl::port() is negative when the address names no port. A port that is named takes part
        // in the comparison, so the configured host has to carry the same one to match.
        const QString authority =
            link.port() < 0 ? link.host() : link.host() + u':' + QString::number(link.port());
        // The empty check keeps an address without a host from matching a host setting left empty.
        // Videos from other hosts still get the tile and the click, just no live part.
        const bool ours = !authority.isEmpty() &&
                          (authority.compare(style.mediaHost, Qt::CaseInsensitive) == 0 ||
                           authority.compare(style.webHost, Qt::CaseInsensitive) == 0);
        if (ours) {
            L::BodyParts::Live live;
            live.kind = L::BodyParts::Live::video;
            live.rect = r;
            live.times = circle;
            live.strip = strip;
            live.url = url;
            parts->live.push_back(live);
        }
        centred(label(QStringLiteral("🎥 Video - Toca para reproducir"), font(12), Qt::white,
                      r.width() - 16),
                strip);
        parts->links.push_back({r, url, false, MessageMedia::video});
        end(r);
    }

    // A voice recording's bar: a click plays or pauses it in place; its mark and times are
    // painted from the player's state.
    void audio(const QString &url)
    {
        gap(8);
        const QRectF r(0, y, std::min(width, 320 * f()), 64 * f());
        box(r, 12, style.surface, thinBorder());
        const qreal d = 40 * f();
        const QRectF button(r.left() + 12 * f(), r.center().y() - d / 2, d, d);
        box(button, d / 2, QColor(0x21, 0x96, 0xF3));
        const qreal left = button.right() + 12 * f();
        L::Text t = label(QStringLiteral("🎤 Audio de voz"), font(14, QFont::Medium), style.text,
                          r.right() - left - 12 * f());
        // The title ends at the bar's middle line and the times begin just below it, both starting
        // right of the button.
        t.pos = QPointF(left, r.center().y() - t.size.height());
        const QRectF times(left, r.center().y() + 2 * f(), r.right() - left - 12 * f(),
                           18 * f());
        parts->texts.push_back(std::move(t));
        // Here rect is the button and times the text line beside it, whereas a video gives the
        // whole tile as rect and its circle as times.
        L::BodyParts::Live live;
        live.kind = L::BodyParts::Live::audio;
        live.rect = button;
        live.times = times;
        live.url = url;
        live.font = font(12);
        live.colour = style.textSecondary;
        parts->live.push_back(live);
        parts->links.push_back({r, url, false, MessageMedia::audio});
        end(r);
    }

    // "Abrir Videoconferencia", then the link in its tinted box with a copy button.
    void conference(const QString &url)
    {
        gap(8);
        const QColor orange = QColor::fromRgba(kConferenceOrange);
        // Laid out first because the button takes its size from the caption; the limit leaves room
        // for the button's side padding.
        L::Text caption = label(QStringLiteral("📹 Abrir Videoconferencia"),
                                font(14, QFont::DemiBold), Qt::white, width - 32 * f());
        const QRectF button(0, y, caption.size.width() + 32 * f(),
                            caption.size.height() + 20 * f());
        box(button, 8, orange);
        centred(std::move(caption), button);
        parts->links.push_back({button, url});
        end(button);
        y += 8 * f();

        QColor tint = orange;
        tint.setAlpha(30);
        QColor edge = orange;
        edge.setAlpha(110);
        QFont linkFont = font(13);
        linkFont.setUnderline(true);
        const QColor linkColour = style.isOwn ? QColor(0x40, 0xC4, 0xFF) : QColor(0x21, 0x96, 0xF3);
        L::Text copy = label(QStringLiteral("Copiar"), font(12, QFont::Medium), style.text, 80);
        const qreal pad = 10 * f();
        const qreal boxW = std::min<qreal>(width, 420 * f());
        L::Text icon = label(QStringLiteral("🔗"), font(13), linkColour, 40);
        // The link gets what the icon and the copy button leave, so both are measured before it.
        // With factor 1, a box of 420, an icon 18 wide and a copy label 40 wide, it may take 312:
        // it runs from 34 to 346, and the copy button from 360 to 414.
        L::Text link = label(url, linkFont, linkColour,
                             boxW - icon.size.width() - copy.size.width() - pad * 5);
        const qreal h = std::max(link.size.height(), copy.size.height()) + pad * 1.4;
        const QRectF r(0, y, boxW, h);
        box(r, 8, tint, QPen(edge, 1));
        icon.pos = QPointF(pad, r.center().y() - icon.size.height() / 2);
        link.pos = QPointF(icon.pos.x() + icon.size.width() + 6 * f(),
                           r.center().y() - link.size.height() / 2);
        const QRectF linkRect(link.pos, link.size);
        const QRectF copyRect(r.right() - copy.size.width() - pad * 2, r.top() + 4 * f(),
                              copy.size.width() + pad * 1.4, r.height() - 8 * f());
        box(copyRect, 6, tint, QPen(edge, 1));
        parts->texts.push_back(std::move(icon));
        parts->texts.push_back(std::move(link));
        centred(std::move(copy), copyRect);
        // The whole address is stored, so opening and copying work even when the visible text is
        // elided.
        parts->links.push_back({linkRect, url});
        L::BodyParts::Link copying{copyRect, url};
        copying.copy = true;
        parts->links.push_back(copying);
        end(r);
    }

    // Ends the column: the parts are moved out, so nothing may be added afterwards. They go into a
    // copy of the cached label, which leaves the cache entry without them.
    L::Text finish()
    {
        L::Text t = label(QString(), style.base, style.text, 1);
        t.size = QSizeF(std::ceil(w), std::ceil(y));
        t.parts = std::move(parts);
        return t;
    }
};

} // namespace

// Returns nothing when the message is not a media body, leaving the caller to show it another way.
// Media links are tried first, then a conference link, then a data image, and the first match
// decides the whole body.
std::optional<MessageRowLayout::Text> buildMediaBody(const QString &message,
                                                      const MediaBodyStyle &style,
                                                      LinkPreviewStore &store, qreal width,
                                                      const MessageTextMaker &make)
{
    // Two cheap searches let ordinary messages leave before any link parsing.
    const bool mayLink = message.contains(u"://");
    const bool dataUrl = message.contains(u"data:image/");
    if (!mayLink && !dataUrl)
        return std::nullopt;
    Column col{style, make, width};
    if (mayLink) {
        const QList<MessageMedia::MediaLink> media =
            MessageMedia::findMediaLinks(message, style.webHost, style.mediaHost);
        if (!media.isEmpty()) {
            qsizetype from = 0;
            for (const MessageMedia::MediaLink &m : media) {
                col.text(message.mid(from, m.start - from));
                if (m.isAudio)
                    col.audio(m.url);
                else if (m.isVideo)
                    col.video(m.url);
                else
                    col.picture(store.picture(m.url), 300, 200, 8, m.url,
                                MessageMedia::kindOf(m));
                from = m.start + m.length;
            }
            col.text(message.mid(from));
            return col.finish();
        }
        if (const auto call = MessageMedia::findConferenceLink(message, style.conferenceHost)) {
            col.text(message.left(call->start).trimmed());
            col.conference(call->url);
            col.text(message.mid(call->start + call->length).trimmed());
            return col.finish();
        }
    }
    if (!dataUrl)
        return std::nullopt;
    // An ordinary link's card comes first.
    if (mayLink && MessageLinks::previewLinkFor(IrcFormat::removeControlCharacters(message),
                                                style.conferenceHost))
        return std::nullopt;
    const auto image = MessageMedia::findDataUrlImage(message);
    if (!image)
        return std::nullopt;
    // When the image is not to be shown, the body consists of the caption alone.
    if (image->shown)
        col.picture(store.picture(image->source), 300, 300, 12, {});
    col.text(image->caption);
    return col.finish();
}

// Only stores the angle; repainting is up to the caller. Whole turns are dropped, so 725 becomes
// 5, and a negative angle keeps its sign.
void setLoadingSpinnerTurn(double degrees)
{
    g_spinnerTurn = std::fmod(degrees, 360.0);
}

double loadingSpinnerTurn()
{
    return g_spinnerTurn;
}

void paintLoadingSpinner(QPainter *p, const QRectF &rect, const QColor &colour)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QColor track = colour;
    track.setAlpha(50);
    const qreal w = std::max<qreal>(2, rect.width() / 8);
    // Half the pen's width lies outside the path, so the circle is inset by that much to stay
    // within rect: 24 wide gives a pen of 3 and a circle of 21.
    const QRectF r = rect.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(track, w));
    p->drawEllipse(r);
    p->setPen(QPen(colour, w, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The minus
    // makes a growing turn run clockwise: at 90 the arc starts from six o'clock.
    p->drawArc(r, int(-g_spinnerTurn * 16), 100 * 16);
    p->restore();
}
