/*
 * Paints avatar tiles, from background and picture to ring and badges, for list rows and for a
 * widget of its own. Painting works from plain inputs plus three process-wide sources for
 * pictures, icons and decorations, which install() connects to the app's state and which are
 * emptied when the screen is destroyed. paint() uses the image it is given and paintLive() looks
 * up the nick's own; both end in paintTile(). Changes in the state start one short timer per
 * screen, whose timeout repaints lists and tile widgets. The sources and the cache of cut pictures
 * have no locking, so all of this belongs on the GUI thread.
 */
#include "ui/avatar_tile.h"

#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/avatars/avatar_pictures.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/avatar_tile_values.h"
#include "state/avatars/icon_pictures.h"
#include "state/avatars/metadata_notifier.h"
#include "state/avatars/nick_style_notifier.h"
#include "state/people/member_row_values.h"
#include "state/people/people_state.h"
#include "state/profile/nick_aura_look.h"
#include "state/settings/notification_settings_notifier.h"
#include "ui/gif/animated_avatars.h"
#include "ui/gif/avatar_ring.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <unordered_map>

namespace AvatarTile {

namespace {

// Empty until a setter fills it, as are the two below; the lookups test for that before calling.
AvatarTile::PictureSource &source()
{
    static AvatarTile::PictureSource s;
    return s;
}

AvatarTile::IconSource &iconSource()
{
    static AvatarTile::IconSource s;
    return s;
}

AvatarTile::DecorationSource &decorationSource()
{
    static AvatarTile::DecorationSource s;
    return s;
}

QPainterPath shapeOf(const QRectF &r, bool rounded, bool forClip)
{
    QPainterPath path;
    if (rounded) {
        // Clipping and drawing take their corner radius from different functions, so the caller
        // has to say which of the two the path is for.
        const qreal radius = forClip ? AvatarTileValues::roundedClipRadius(r.width())
                                     : AvatarTileValues::roundedRadius(r.width());
        path.addRoundedRect(r, radius, radius);
    } else {
        path.addEllipse(r);
    }
    return path;
}

// Changes the painter's pen, brush and font without putting them back; callers save and restore
// around it.
void badge(QPainter &p, const QRectF &r, const QColor &fill, qreal borderWidth,
           const QString &text = {}, qreal textPx = 0)
{
    p.setPen(QPen(Qt::white, borderWidth));
    p.setBrush(fill);
    p.drawEllipse(r);
    if (text.isEmpty())
        return;
    QFont f = p.font();
    // Qt needs a pixel size above zero; on tiny tiles the text stops shrinking at 6 px, so 4.4
    // becomes 6.
    f.setPixelSize(std::max(6, int(textPx)));
    f.setBold(false);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
}

} // namespace

// The picture already cut to its shape at the size it is drawn: rows then draw it without a
// clip path, which costs far more than the copy. Kept per picture, size and shape.
const QImage &shaped(const QImage &picture, const QSize &pixels, bool rounded)
{
    struct Key
    {
        qint64 image;
        int w, h;
        bool rounded;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key &k) const
        {
            return qHashMulti(0, k.image, k.w, k.h, k.rounded);
        }
    };
    static std::unordered_map<Key, QImage, KeyHash> cache;
    // The cache key of a QImage changes when its pixels do, so an altered picture gets a new entry
    // instead of the old cut.
    const Key key{picture.cacheKey(), pixels.width(), pixels.height(), rounded};
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    // Clearing frees every stored image, so a returned reference is good only until the next call.
    // paintPicture() draws it at once.
    if (cache.size() >= 512)
        cache.clear(); // bounded; rebuilt as rows paint
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; those outside the clip are never painted and must be
    // transparent already.
    out.fill(Qt::transparent);
    QPainter q(&out);
    q.setRenderHint(QPainter::Antialiasing);
    q.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(0, 0, pixels.width(), pixels.height());
    q.setClipPath(shapeOf(r, rounded, true));
    // Stretched to fill the rectangle: a picture that is not square is not cropped or letterboxed.
    q.drawImage(r, picture);
    // The painter has to let go of the image before it is moved into the cache.
    q.end();
    return cache.emplace(key, std::move(out)).first->second;
}

void paintPicture(QPainter &p, const QRectF &rect, const QImage &picture, bool rounded)
{
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Device pixels, for a sharp result: a 40 px tile on a 1.5 scale is cut at 60 by 60. The
    // minimum of 1 avoids an empty image.
    const QSize pixels(std::max(1, qRound(rect.width() * dpr)),
                       std::max(1, qRound(rect.height() * dpr)));
    p.drawImage(rect, shaped(picture, pixels, rounded));
}

bool paintAvatar(QPainter &p, const QRectF &rect, const QString &nick, bool rounded)
{
    // A playing GIF goes before the still picture. False means nothing was drawn, and the caller
    // has to fill the tile.
    if (AnimatedAvatars::paint(p, rect, nick, rounded))
        return true;
    if (const QImage *picture = pictureFor(nick)) {
        paintPicture(p, rect, *picture, rounded);
        return true;
    }
    return false;
}

namespace {

void drawCentredText(QPainter &p, const QRectF &box, const QString &text, qreal px)
{
    QFont f = p.font();
    f.setPixelSize(std::max(6, int(px)));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
}

// The away badge, else the presence dot, at the bottom-right corner.
void paintStatus(QPainter &p, const QRectF &outer, qreal s, bool away, const QString &presence)
{
    // Away takes the corner, so the presence dot is not drawn with it. A presence without a colour
    // draws nothing.
    if (away) {
        const qreal d = AvatarTileValues::awayDiameter(s);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        badge(p, QRectF(outer.right() - d, outer.bottom() - d, d, d),
              QColor::fromRgba(AvatarTileValues::kAwayColour), 2, QStringLiteral("✈"), 12 * 0.8);
        p.restore();
    } else if (const auto colour = AvatarTileValues::presenceColour(presence)) {
        const qreal d = AvatarTileValues::presenceDiameter(s);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        badge(p, QRectF(outer.right() - d, outer.bottom() - d, d, d), QColor::fromRgba(*colour),
              2.5);
        p.restore();
    }
}

// What shows without a loaded picture: the robot drawing, an icon's picture, or the text.
void paintContent(QPainter &p, const QRectF &box, const AvatarTileInputs &in)
{
    const qreal s = box.width();
    const QString text = AvatarTileValues::contentText(in.label, in.customIcon, in.nick);
    const bool pictureIcon = IconPictureStore::isPictureIcon(text);
    // A robot gives way to a picture icon or to a text of its own; the drawing is for an empty
    // text or the robot emoji itself.
    if (in.robot && !pictureIcon && (text.isEmpty() || text == QStringLiteral("🤖"))) {
        drawCentredText(p, box, QStringLiteral("🤖"), 0.6 * s);
        return;
    }
    if (!pictureIcon) {
        drawCentredText(p, box, text, 0.6 * s);
        return;
    }
    if (const QImage *icon = iconFor(text); icon && !icon->isNull()) {
        // Fitted inside the tile, clipped to its shape.
        QSizeF fitted = QSizeF(icon->size()).scaled(box.size(), Qt::KeepAspectRatio);
        // Centred in the tile: a 100 by 50 icon in a 40 px tile becomes 40 by 20, starting 10 px
        // down.
        const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2),
                            fitted);
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Intersecting keeps a clip the caller has set, such as a row's, where replacing it would
        // let the icon paint outside.
        p.setClipPath(shapeOf(box, in.rounded, true), Qt::IntersectClip);
        p.drawImage(target, *icon);
        p.restore();
        return;
    }
    // Still loading, or failed: the nick's letter.
    drawCentredText(p, box, AvatarTileValues::firstLetter(in.nick), 0.6 * s);
}

} // namespace

namespace {

// The whole tile; its picture is the one given, or with nickPicture the nick's own (the
// playing GIF frame, else the still).
void paintTile(QPainter &p, const QPointF &topLeft, const AvatarTileInputs &in,
               const QImage *picture, bool nickPicture)
{
    const qreal s = in.size;
    const QRectF outer(topLeft, QSizeF(s, s));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = shapeOf(outer, in.rounded, false);
    if (in.shadow.isValid() && in.shadow.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(in.shadow);
        // The same shape 2 px lower, painted first so that the tile covers all but its lower edge.
        p.drawPath(shape.translated(0, 2));
    }
    QLinearGradient g(outer.topLeft(), outer.bottomRight());
    g.setColorAt(0, in.from);
    g.setColorAt(1, in.to);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // Painted under a picture too, so the gradient shows through transparent pixels and stands
    // alone behind text.
    p.drawPath(shape);

    // A robot never shows a loaded picture.
    if (in.robot)
        paintContent(p, outer, in);
    else if (picture && !picture->isNull())
        paintPicture(p, outer, *picture, in.rounded);
    else if (!nickPicture || !paintAvatar(p, outer, in.nick, in.rounded))
        paintContent(p, outer, in);
    // A pen straddles its path, so the path is drawn in by half the width: a 2 px border on a 40
    // px tile follows a 38 px box and ends at the tile's edge.
    if (in.borderWidth > 0 && in.border.isValid()) {
        p.setPen(QPen(in.border, in.borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shapeOf(outer.adjusted(in.borderWidth / 2, in.borderWidth / 2,
                                          -in.borderWidth / 2, -in.borderWidth / 2),
                           in.rounded, false));
    }
    // Drawn after the picture and border but before the badges, which therefore lie on top of it.
    if (const auto ring = AvatarTileValues::ring(in.highlight, in.highlightColour, in.rounded,
                                                 in.robot, in.rolePrefix)) {
        // The ring reaches 2.5 px beyond the box it is given: contained, its outer edge is the
        // tile's own edge.
        const qreal inset = 2.5;
        AvatarRing::paint(p, in.contained ? outer.adjusted(inset, inset, -inset, -inset) : outer,
                          QColor::fromRgba(ring->colour), ring->animated, in.rounded);
    }

    // Badges: away, else presence at the bottom right; role at the bottom left; aura above
    // the top right.
    // Contained, the badges' white borders stay inside the box too.
    const QRectF corners = in.contained ? outer.adjusted(1.25, 1.25, -1.25, -1.25) : outer;
    paintStatus(p, corners, s, in.away, in.presence);
    if (const auto role = AvatarTileValues::roleBadge(in.rolePrefix)) {
        const qreal d = AvatarTileValues::roleDiameter(s);
        QColor fill = QColor::fromRgba(role->colour);
        fill.setAlphaF(0.9);
        badge(p, QRectF(corners.left(), corners.bottom() - d, d, d), fill, 1.5, role->emoji,
              d * 0.55);
    }
    if (!in.aura.isEmpty()) {
        const qreal d = AvatarTileValues::auraDiameter(s);
        // Uncontained, the aura sticks out 3 px: with a 40 px tile and a diameter of 16 it starts
        // at x 27 and y -3.
        const qreal beyond = in.contained ? 0 : 3;
        badge(p, QRectF(corners.right() + beyond - d, corners.top() - beyond, d, d),
              QColor(0, 0, 0, 153), 1.5, in.aura, AvatarTileValues::auraTextPx(s));
    }
    p.restore();
}

} // namespace

void paint(QPainter &p, const QPointF &topLeft, const AvatarTileInputs &in, const QImage *picture)
{
    // With false, a missing picture leads to the icon or text; the nick's own picture is not
    // looked up.
    paintTile(p, topLeft, in, picture, false);
}

void paintLive(QPainter &p, const QPointF &topLeft, const AvatarTileInputs &in, bool decorate)
{
    // No image is passed, so the picture comes from paintAvatar(). Undecorated, the inputs are
    // used exactly as given.
    paintTile(p, topLeft, decorate ? decorated(in) : in, nullptr, true);
}


void setIconSource(IconSource s)
{
    iconSource() = std::move(s);
}

const QImage *iconFor(const QString &icon)
{
    // The result is borrowed from the source and not freed here; null means no source, an empty
    // name or no picture at present.
    const IconSource &s = iconSource();
    return s && !icon.isEmpty() ? s(icon) : nullptr;
}

void setDecorationSource(DecorationSource s)
{
    decorationSource() = std::move(s);
}

Decorations decorationsFor(const QString &nick)
{
    const DecorationSource &s = decorationSource();
    // Without a source or a nick, the default decorations come back.
    return s && !nick.isEmpty() ? s(nick) : Decorations{};
}

AvatarTileInputs decorated(AvatarTileInputs in)
{
    // With no source the inputs stay untouched. Otherwise away and presence are overwritten, while
    // an icon or aura the caller has already set is kept.
    if (!decorationSource())
        return in;
    Decorations d = decorationsFor(in.nick);
    in.away = d.away;
    in.presence = std::move(d.presence);
    if (!in.customIcon)
        in.customIcon = std::move(d.customIcon);
    if (in.aura.isEmpty())
        in.aura = std::move(d.aura);
    return in;
}

namespace {

// One repaint of the lists and tiles under the screen per burst of changes.
QTimer *repaintTimer(QWidget *screen)
{
    // Found again by name, so both install() functions share one timer for a screen.
    if (auto *existing = screen->findChild<QTimer *>(QStringLiteral("avatarRepaint"),
                                                     Qt::FindDirectChildrenOnly))
        return existing;
    auto *repaint = new QTimer(screen);
    repaint->setObjectName(QStringLiteral("avatarRepaint"));
    repaint->setSingleShot(true);
    // start() on a running timer begins the wait again, so the repaint comes 50 ms after the last
    // change of a burst.
    repaint->setInterval(50);
    QObject::connect(repaint, &QTimer::timeout, screen, [screen] {
        // Item views paint their rows on the viewport; updating the view itself would not redraw
        // them.
        for (QAbstractItemView *view : screen->findChildren<QAbstractItemView *>())
            view->viewport()->update();
        for (AvatarTileWidget *tile : screen->findChildren<AvatarTileWidget *>())
            tile->update();
    });
    return repaint;
}

} // namespace

void install(AppState &app, QWidget *screen)
{
    AvatarState &avatars = app.avatars();
    install(avatars.pictures(), screen);
    // The sources are process-wide and may be called after the app state is gone; the guard then
    // makes them answer with nothing.
    QPointer<AppState> guard(&app);
    setIconSource([guard](const QString &icon) -> const QImage * {
        return guard ? guard->avatars().icons().picture(icon) : nullptr;
    });
    setDecorationSource([guard](const QString &nick) {
        Decorations out;
        if (!guard)
            return out;
        AppState &a = *guard;
        IRCService &irc = a.irc();
        // Users are looked up by lower-cased nick; one not in the table counts as present, not
        // away.
        const auto user = irc.users().constFind(nick.toLower());
        out.away = user != irc.users().constEnd() && user->isAway;
        out.customIcon = PeopleState::of(a).customIcons().iconFor(nick);
        const NotificationSettings &own = a.notificationSettings().value();
        // Case is ignored, and while there is no own nick nobody counts as self.
        const bool self = !irc.nick().isEmpty() && nick.compare(irc.nick(), Qt::CaseInsensitive) == 0;
        const std::optional<NickStyle> style = a.avatars().styles().styleFor(nick);
        // The own presence is the user's setting; others' is what they published.
        if (self)
            out.presence = own.presenceStatus;
        else if (style)
            out.presence = style->presence.value_or(QString());
        // An absent style is passed as no value, which stays distinct from a style whose aura is
        // empty.
        if (const auto aura = MemberRowValues::auraForNick(
                self, own.nickAura, style ? std::optional<QString>(style->aura) : std::nullopt))
            out.aura = nickAuraLook(*aura).emoji;
        return out;
    });
    QTimer *repaint = repaintTimer(screen);
    // Changes only start the timer, so many signals in a row cost one repaint. Each connection
    // below has the timer as receiver and ends with it when the screen is destroyed.
    auto later = [repaint] { repaint->start(); };
    QObject::connect(&avatars.icons(), &IconPictureStore::pictureChanged, repaint, later);
    QObject::connect(&avatars.styles(), &StateNotifier::changed, repaint, later);
    // Published cards (a member's gender badge) change the rows too.
    QObject::connect(&avatars.metadata(), &StateNotifier::changed, repaint, later);
    QObject::connect(&PeopleState::of(app).customIcons(), &StateNotifier::changed, repaint, later);
    QObject::connect(&app.notificationSettings(), &StateNotifier::changed, repaint, later);
    QObject::connect(&app.users(), &StateNotifier::changed, repaint, later);
    // Empties whatever sources are set at that moment, so a new screen has to be installed after
    // the old one is destroyed.
    QObject::connect(screen, &QObject::destroyed, [] {
        setIconSource({});
        setDecorationSource({});
    });
}

void setPictureSource(PictureSource s)
{
    source() = std::move(s);
}

const QImage *pictureFor(const QString &nick)
{
    // As with icons, the image is borrowed; callers draw it straight away and do not keep the
    // pointer.
    const PictureSource &s = source();
    return s && !nick.isEmpty() ? s(nick) : nullptr;
}

void install(AvatarPictureStore &store, QWidget *screen)
{
    // Shared by both lambdas below, so pictures and GIF bytes stop together once the store is
    // destroyed.
    QPointer<AvatarPictureStore> guard(&store);
    setPictureSource([guard](const QString &nick) -> const QImage * {
        return guard ? guard->picture(nick) : nullptr;
    });
    // Pictures arrive in bursts: one repaint of the lists per burst.
    QTimer *repaint = repaintTimer(screen);
    QObject::connect(&store, &AvatarPictureStore::pictureChanged, repaint,
                     [repaint](const QString &lower) {
                         // The animation kept for this nick is dropped before the repaint, so that
                         // the next paint does not play the old one.
                         AnimatedAvatars::forget(lower);
                         repaint->start();
                     });
    // GIF avatars play from the bytes the store keeps.
    AnimatedAvatars::install(
        [guard](const QString &lower) { return guard ? guard->gifBytes(lower) : QByteArray(); },
        screen);
    // Only the picture source is reset here; the icon and decoration sources belong to the other
    // install().
    QObject::connect(screen, &QObject::destroyed, [] { setPictureSource({}); });
}

} // namespace AvatarTile

AvatarTileWidget::AvatarTileWidget(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void AvatarTileWidget::setInputs(const AvatarTileInputs &inputs)
{
    m_inputs = inputs;
    setAccessibleName(QStringLiteral("Avatar de ") + inputs.nick);
    // The size hint follows the tile size in the inputs, so layouts must be told to ask again.
    updateGeometry();
    update();
}

void AvatarTileWidget::setPicture(const QImage &picture)
{
    // A null image returns the widget to the nick's own picture, since paintEvent() tests for it.
    m_picture = picture;
    update();
}

QSize AvatarTileWidget::sizeHint() const
{
    // Room for the ring and the aura badge beyond the tile.
    const int s = int(std::ceil(m_inputs.size)) + 8;
    // Size 40 gives 48, which is 4 px on each side; this must agree with the offset used in
    // paintEvent().
    return {s, s};
}

void AvatarTileWidget::setLive(bool live)
{
    // Decides whether painting adds the current decorations; the stored inputs are not changed by
    // it.
    m_live = live;
    update();
}

void AvatarTileWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPointF topLeft(4, 4);
    if (!m_picture.isNull()) {
        // decorated() works on a copy at each paint, so away, presence and aura are current
        // without a new setInputs().
        AvatarTile::paint(p, topLeft, m_live ? AvatarTile::decorated(m_inputs) : m_inputs,
                          &m_picture);
        return;
    }
    // The nick's own picture; a GIF avatar plays here as in the lists.
    AvatarTile::paintLive(p, topLeft, m_inputs, m_live);
}
