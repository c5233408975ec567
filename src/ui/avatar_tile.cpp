#include "ui/avatar_tile.h"

#include "services/irc/irc_service.h"
#include "state/avatars/avatar_pictures.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/nick_style_notifier.h"
#include "state/avatars/avatar_tile_values.h"
#include "ui/gif/animated_avatars.h"
#include "ui/gif/avatar_ring.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <unordered_map>

namespace AvatarTile {

namespace {

AvatarTile::PictureSource &source()
{
    static AvatarTile::PictureSource s;
    return s;
}

AvatarTile::StatusSource &statusSource()
{
    static AvatarTile::StatusSource s;
    return s;
}

QPainterPath shapeOf(const QRectF &r, bool rounded, bool forClip)
{
    QPainterPath path;
    if (rounded) {
        const qreal radius = forClip ? AvatarTileValues::roundedClipRadius(r.width())
                                     : AvatarTileValues::roundedRadius(r.width());
        path.addRoundedRect(r, radius, radius);
    } else {
        path.addEllipse(r);
    }
    return path;
}

void badge(QPainter &p, const QRectF &r, const QColor &fill, qreal borderWidth,
           const QString &text = {}, qreal textPx = 0)
{
    p.setPen(QPen(Qt::white, borderWidth));
    p.setBrush(fill);
    p.drawEllipse(r);
    if (text.isEmpty())
        return;
    QFont f = p.font();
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
    const Key key{picture.cacheKey(), pixels.width(), pixels.height(), rounded};
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    if (cache.size() >= 512)
        cache.clear(); // bounded; rebuilt as rows paint
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter q(&out);
    q.setRenderHint(QPainter::Antialiasing);
    q.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(0, 0, pixels.width(), pixels.height());
    q.setClipPath(shapeOf(r, rounded, true));
    q.drawImage(r, picture);
    q.end();
    return cache.emplace(key, std::move(out)).first->second;
}

void paintPicture(QPainter &p, const QRectF &rect, const QImage &picture, bool rounded)
{
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(std::max(1, qRound(rect.width() * dpr)),
                       std::max(1, qRound(rect.height() * dpr)));
    p.drawImage(rect, shaped(picture, pixels, rounded));
}

bool paintAvatar(QPainter &p, const QRectF &rect, const QString &nick, bool rounded)
{
    if (AnimatedAvatars::paint(p, rect, nick, rounded))
        return true;
    if (const QImage *picture = pictureFor(nick)) {
        paintPicture(p, rect, *picture, rounded);
        return true;
    }
    return false;
}

void paint(QPainter &p, const QPointF &topLeft, const AvatarTileInputs &in, const QImage *picture)
{
    const qreal s = in.size;
    const QRectF outer(topLeft, QSizeF(s, s));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = shapeOf(outer, in.rounded, false);
    if (in.shadow.isValid() && in.shadow.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(in.shadow);
        p.drawPath(shape.translated(0, 2));
    }
    QLinearGradient g(outer.topLeft(), outer.bottomRight());
    g.setColorAt(0, in.from);
    g.setColorAt(1, in.to);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(shape);

    // A robot never shows a loaded picture.
    if (picture && !picture->isNull() && !in.robot) {
        paintPicture(p, outer, *picture, in.rounded);
    } else {
        QString text = AvatarTileValues::contentText(in.label, in.customIcon, in.nick);
        if (in.robot && (text.isEmpty() || text == QStringLiteral("🤖")))
            text = QStringLiteral("🤖");
        else if (text.startsWith(u"asset:") || text.startsWith(u"http://") ||
                 text.startsWith(u"https://"))
            text = AvatarTileValues::firstLetter(in.nick); // pictures by address come from the store
        const bool letter = text == AvatarTileValues::firstLetter(in.nick);
        QFont f = p.font();
        f.setPixelSize(std::max(6, int(s * (letter && !in.label && !in.customIcon ? 0.4 : 0.6))));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(outer, Qt::AlignCenter, text);
    }
    if (in.borderWidth > 0 && in.border.isValid()) {
        p.setPen(QPen(in.border, in.borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shapeOf(outer.adjusted(in.borderWidth / 2, in.borderWidth / 2,
                                          -in.borderWidth / 2, -in.borderWidth / 2),
                           in.rounded, false));
    }
    if (const auto ring = AvatarTileValues::ring(in.highlight, in.highlightColour, in.rounded,
                                                 in.robot, in.rolePrefix))
        AvatarRing::paint(p, outer, QColor::fromRgba(ring->colour), ring->animated, in.rounded);

    // Badges: away, else presence at the bottom right; role at the bottom left; aura above
    // the top right.
    paintStatus(p, outer, Status{in.away, in.presence});
    if (const auto role = AvatarTileValues::roleBadge(in.rolePrefix)) {
        const qreal d = AvatarTileValues::roleDiameter(s);
        QColor fill = QColor::fromRgba(role->colour);
        fill.setAlphaF(0.9);
        badge(p, QRectF(outer.left(), outer.bottom() - d, d, d), fill, 1.5, role->emoji,
              d * 0.55);
    }
    if (!in.aura.isEmpty()) {
        const qreal d = AvatarTileValues::auraDiameter(s);
        badge(p, QRectF(outer.right() + 3 - d, outer.top() - 3, d, d), QColor(0, 0, 0, 153), 1.5,
              in.aura, AvatarTileValues::auraTextPx(s));
    }
    p.restore();
}

void paintStatus(QPainter &p, const QRectF &outer, const Status &status)
{
    const qreal s = outer.width();
    if (status.away) {
        const qreal d = AvatarTileValues::awayDiameter(s);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        badge(p, QRectF(outer.right() - d, outer.bottom() - d, d, d),
              QColor::fromRgba(AvatarTileValues::kAwayColour), 2, QStringLiteral("✈"), 12 * 0.8);
        p.restore();
    } else if (const auto colour = AvatarTileValues::presenceColour(status.presence)) {
        const qreal d = AvatarTileValues::presenceDiameter(s);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        badge(p, QRectF(outer.right() - d, outer.bottom() - d, d, d), QColor::fromRgba(*colour),
              2.5);
        p.restore();
    }
}

void setStatusSource(StatusSource s)
{
    statusSource() = std::move(s);
}

Status statusFor(const QString &nick)
{
    const StatusSource &s = statusSource();
    return s && !nick.isEmpty() ? s(nick) : Status{};
}

void install(AvatarState &avatars, IRCService &irc, QWidget *screen)
{
    install(avatars.pictures(), screen);
    QPointer<AvatarState> guard(&avatars);
    QPointer<IRCService> service(&irc);
    setStatusSource([guard, service](const QString &nick) {
        Status out;
        if (service) {
            const auto user = service->users().constFind(nick.toLower());
            out.away = user != service->users().constEnd() && user->isAway;
        }
        if (guard) {
            if (const auto style = guard->styles().styleFor(nick))
                out.presence = style->presence.value_or(QString());
        }
        return out;
    });
    // A new presence repaints the lists like a new picture does.
    QObject::connect(&avatars.styles(), &StateNotifier::changed, screen, [screen] {
        for (QAbstractItemView *view : screen->findChildren<QAbstractItemView *>())
            view->viewport()->update();
    });
    QObject::connect(screen, &QObject::destroyed, [] { setStatusSource({}); });
}

void setPictureSource(PictureSource s)
{
    source() = std::move(s);
}

const QImage *pictureFor(const QString &nick)
{
    const PictureSource &s = source();
    return s && !nick.isEmpty() ? s(nick) : nullptr;
}

void install(AvatarPictureStore &store, QWidget *screen)
{
    QPointer<AvatarPictureStore> guard(&store);
    setPictureSource([guard](const QString &nick) -> const QImage * {
        return guard ? guard->picture(nick) : nullptr;
    });
    // Pictures arrive in bursts: one repaint of the lists per burst.
    auto *repaint = new QTimer(screen);
    repaint->setSingleShot(true);
    repaint->setInterval(50);
    QObject::connect(repaint, &QTimer::timeout, screen, [screen] {
        for (QAbstractItemView *view : screen->findChildren<QAbstractItemView *>())
            view->viewport()->update();
        for (AvatarTileWidget *tile : screen->findChildren<AvatarTileWidget *>())
            tile->update();
    });
    QObject::connect(&store, &AvatarPictureStore::pictureChanged, repaint,
                     [repaint](const QString &lower) {
                         AnimatedAvatars::forget(lower);
                         repaint->start();
                     });
    // GIF avatars play from the bytes the store keeps.
    AnimatedAvatars::install(
        [guard](const QString &lower) { return guard ? guard->gifBytes(lower) : QByteArray(); },
        screen);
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
    updateGeometry();
    update();
}

void AvatarTileWidget::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

QSize AvatarTileWidget::sizeHint() const
{
    // Room for the ring and the aura badge beyond the tile.
    const int s = int(std::ceil(m_inputs.size)) + 8;
    return {s, s};
}

void AvatarTileWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPointF topLeft(4, 4);
    const QImage *picture = &m_picture;
    if (m_picture.isNull()) {
        // A GIF avatar plays here as in the lists; a robot never shows one.
        picture = m_inputs.robot ? nullptr
                                 : AnimatedAvatars::frameFor(
                                       m_inputs.nick, p, QRectF(topLeft, QSizeF(m_inputs.size, m_inputs.size)));
        if (!picture)
            picture = AvatarTile::pictureFor(m_inputs.nick);
    }
    AvatarTile::paint(p, topLeft, m_inputs, picture);
}
